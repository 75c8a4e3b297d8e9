// The widget set of the main window, built in code with the object names,
// sizes and style sheets the window and tests refer to. The names (down to
// horizontalLayout_3) are the ones the window's form has always given its
// widgets; tests find widgets by them, so they stay.
#pragma once

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QStatusBar;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace gui {

class BcdWidget;
class LogView;
class TcuTable;

struct MainWindowForm {
    QWidget* mainBox = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QHBoxLayout* idBox = nullptr;
    QVBoxLayout* id1Column = nullptr;
    QLabel* id1Label = nullptr;
    QHBoxLayout* id1Box = nullptr;
    BcdWidget* id1_1 = nullptr;
    BcdWidget* id1_2 = nullptr;
    BcdWidget* id1_3 = nullptr;
    QVBoxLayout* id2Column = nullptr;
    QLabel* id2Label = nullptr;
    QHBoxLayout* id2Box = nullptr;
    BcdWidget* id2_1 = nullptr;
    BcdWidget* id2_2 = nullptr;
    BcdWidget* id2_3 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    gui::TcuTable* tcuTable = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* graphicTab = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* noticeLabel = nullptr;
    QFormLayout* formLayout = nullptr;
    QHBoxLayout* gaugeHeader = nullptr;
    QLabel* readingHeader = nullptr;
    QLabel* signalHeader = nullptr;
    QLabel* secondsHeader = nullptr;
    QLabel* tcuLabel = nullptr;
    QHBoxLayout* tcuGroup = nullptr;
    QProgressBar* tcuBrightnessGauge = nullptr;
    QProgressBar* tcuRSSIGauge = nullptr;
    QLineEdit* tcuSecondsField = nullptr;
    QLabel* sensor1Label = nullptr;
    QHBoxLayout* sensor1Group = nullptr;
    QProgressBar* sensor1ReadingGauge = nullptr;
    QProgressBar* sensor1RSSIGauge = nullptr;
    QLineEdit* sensor1SecondsField = nullptr;
    QWidget* monitorTab = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    gui::LogView* logView = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* exitButton = nullptr;
    QStatusBar* statusBar = nullptr;
    QLabel* driverStateLabel = nullptr;
    QLabel* driverKindLabel = nullptr;  // "shared driver (varnod)" or "own driver"
    QLabel* tcuStateLabel = nullptr;

    // Builds every widget into window; the window connects them itself.
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

extern const char* const kYellowSheet;
extern const char* const kBlueSheet;
extern const char* const kOrangeSheet;
}  // namespace gui
