/*
 * Builds the main window's widget tree by hand: a top row with two groups of digits and the TCU
 * list, below it a tab widget with the gauges and the log, and a status bar. setupUi creates and
 * arranges the widgets, stores them in the struct's pointers and finishes by calling
 * retranslateUi, which needs those pointers set. Qt's parent-child tree owns the widgets, so the
 * pointers are good only while the window keeps them. No signals are connected and no readings are
 * filled in here.
 */
#include "gui/MainWindowForm.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "common/VersionOption.h"
#include "gui/widgets/BcdWidget.h"
#include "gui/monitor/LogView.h"
#include "gui/widgets/Sensor.h"
#include "gui/TcuTable.h"

namespace gui {

// A font in a style sheet wins over setFont, so the size of a gauge's text has to be changed here.
// Its 16pt matches the pointFont(16) of the row labels.
const char* const kYellowSheet =
    "QProgressBar {\n  font: 16pt \"MS Shell Dlg 2\";\n  text-align: center;\n}\n\n"
    "QProgressBar::chunk {\n  background-color: rgb(255, 255, 0);\n}\n";
const char* const kBlueSheet =
    "QProgressBar {\n  font: 16pt \"MS Shell Dlg 2\";\n  text-align: center;\n}\n\n"
    "QProgressBar::chunk {\n  background-color: rgb(3, 198, 252);\n}\n";
const char* const kOrangeSheet =
    "QProgressBar {\n  font: 16pt \"MS Shell Dlg 2\";\n  text-align: center;\n}\n\n"
    "QProgressBar::chunk {\n  background-color: rgb(255, 170, 0);\n}\n";

namespace {

// The identifiers' digits are this high, and the TCU list beside them.
constexpr int kTopRowHeight = 112;
// The gauges' width at most, so that they stay a row of instruments full screen.
constexpr int kGaugeMaxWidth = 1100;

// Returns the pointer with its own type, so that a widget or layout can be created, named and
// assigned in one expression.
template <class T>
T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Starts from the application's default font and changes only the size, so family and weight
// follow the application.
QFont pointFont(int points) {
    QFont font;
    font.setPointSize(points);
    return font;
}

BcdWidget* digit(QWidget* parent, const char* name) {
    auto* widget = named(new BcdWidget(parent, BcdWidget::DEC), name);
    return widget;
}

// The 200 pixel cap equals the fixed width of signalHeader; change both together, or the heading
// no longer sits over its column.
QProgressBar* rssiGauge(QWidget* parent, const char* name) {
    auto* gauge = named(new QProgressBar(parent), name);
    gauge->setMaximumWidth(200);
    gauge->setRange(Sensor::kMinDbm, Sensor::kMaxDbm);
    gauge->setStyleSheet(QString::fromLatin1(kBlueSheet));
    return gauge;
}

// The 130 pixel cap matches secondsHeader, for the same alignment. Without a frame the field looks
// like plain text beside the gauges.
QLineEdit* secondsField(QWidget* parent, const char* name) {
    auto* field = named(new QLineEdit(parent), name);
    field->setMaximumWidth(130);
    field->setFont(pointFont(16));
    field->setFrame(false);
    field->setMouseTracking(false);
    field->setAcceptDrops(false);
    return field;
}

}  // namespace

// Expects a window that has not been set up yet: a second call would build another set of widgets
// and overwrite the pointers to the first. Layouts made without a parent are adopted once they are
// added to another layout or set on a widget, so a new one has to be placed before the method
// ends.
void MainWindowForm::setupUi(QMainWindow* window) {
    // A name the caller has already given is kept.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(980, 560);
    window->setSizePolicy(QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum));
    window->setWindowIcon(QIcon(QStringLiteral(":/res/VARNO.ico")));
    // Child widgets inherit this locale, so they format numbers the English way whatever the
    // system is set to.
    window->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    mainBox = named(new QWidget(window), "mainBox");
    // Constructing the layout with mainBox installs it there; the nested layouts below have no
    // parent until addLayout.
    verticalLayout = named(new QVBoxLayout(mainBox), "verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(8, 6, 8, 4);

    horizontalLayout_3 = named(new QHBoxLayout(), "horizontalLayout_3");
    horizontalLayout_3->setSpacing(6);
    idBox = named(new QHBoxLayout(), "idBox");
    idBox->setSpacing(6);

    id1Column = named(new QVBoxLayout(), "id1Column");
    id1Column->setSpacing(2);
    id1Label = named(new QLabel(mainBox), "id1Label");
    id1Column->addWidget(id1Label);
    id1Box = named(new QHBoxLayout(), "id1Box");
    id1Box->setSpacing(0);
    id1Box->setSizeConstraint(QLayout::SetFixedSize);
    id1_1 = digit(mainBox, "id1_1");
    id1_2 = digit(mainBox, "id1_2");
    id1_3 = digit(mainBox, "id1_3");
    // Disabled, these digits take no mouse or keyboard input; the second group's digits stay
    // enabled.
    for (BcdWidget* w : {id1_1, id1_2, id1_3}) {
        w->setEnabled(false);
        id1Box->addWidget(w);
    }
    id1Column->addLayout(id1Box);
    // Takes up spare height, so caption and digits stay at the top of the row instead of spreading
    // out.
    id1Column->addStretch(1);
    idBox->addLayout(id1Column);

    id2Column = named(new QVBoxLayout(), "id2Column");
    id2Column->setSpacing(2);
    id2Label = named(new QLabel(mainBox), "id2Label");
    id2Column->addWidget(id2Label);
    id2Box = named(new QHBoxLayout(), "id2Box");
    id2Box->setSpacing(0);
    id2Box->setSizeConstraint(QLayout::SetFixedSize);
    id2_1 = digit(mainBox, "id2_1");
    id2_2 = digit(mainBox, "id2_2");
    id2_3 = digit(mainBox, "id2_3");
    for (BcdWidget* w : {id2_1, id2_2, id2_3}) id2Box->addWidget(w);
    id2Column->addLayout(id2Box);
    id2Column->addStretch(1);
    idBox->addLayout(id2Column);

    horizontalLayout_2 = named(new QHBoxLayout(), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(6);
    // The TCU list takes the room beside the identifiers, as high as they are.
    tcuTable = new TcuTable(mainBox);
    tcuTable->setMinimumWidth(360);
    tcuTable->setMaximumHeight(kTopRowHeight);
    horizontalLayout_2->addWidget(tcuTable, 1);
    // With stretch 0 here and 1 for the list, extra window width goes to the TCU list and the
    // identifiers keep their size.
    horizontalLayout_3->addLayout(idBox, 0);
    horizontalLayout_3->addLayout(horizontalLayout_2, 1);
    verticalLayout->addLayout(horizontalLayout_3, 0);

    tabWidget = named(new QTabWidget(mainBox), "tabWidget");
    graphicTab = named(new QWidget(), "graphicTab");
    verticalLayout_2 = named(new QVBoxLayout(graphicTab), "verticalLayout_2");
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    noticeLabel = named(new QLabel(graphicTab), "noticeLabel");
    noticeLabel->setWordWrap(true);
    noticeLabel->setAlignment(Qt::AlignCenter);
    noticeLabel->setFont(pointFont(14));
    // A hidden widget takes no room in its layout, so the gauges only move down once the notice is
    // shown.
    noticeLabel->setVisible(false);
    verticalLayout_2->addWidget(noticeLabel);
    // This spacer and its twin after the gauges expand alike and so keep the gauges at mid-height;
    // changing only one of them shifts the gauges.
    verticalLayout_2->addItem(new QSpacerItem(20, 140, QSizePolicy::Minimum, QSizePolicy::Expanding));

    formLayout = named(new QFormLayout(), "formLayout");
    formLayout->setSpacing(6);
    // Set explicitly because the default depends on the platform's style, and some styles leave
    // fields at their preferred width.
    formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Column names above the two rows of gauges.
    gaugeHeader = named(new QHBoxLayout(), "gaugeHeader");
    gaugeHeader->setSpacing(6);
    readingHeader = named(new QLabel(graphicTab), "readingHeader");
    signalHeader = named(new QLabel(graphicTab), "signalHeader");
    // Maximum and minimum together fix the width. With the same 6 pixel spacing as the gauge rows,
    // the last two headings stand over the last two columns, and readingHeader takes the rest.
    signalHeader->setMaximumWidth(200);
    signalHeader->setMinimumWidth(200);
    secondsHeader = named(new QLabel(graphicTab), "secondsHeader");
    secondsHeader->setMaximumWidth(130);
    secondsHeader->setMinimumWidth(130);
    for (QLabel* header : {readingHeader, signalHeader, secondsHeader}) {
        header->setAlignment(Qt::AlignCenter);
        header->setWordWrap(true);
        gaugeHeader->addWidget(header);
    }
    // The empty label fills the form's label column, so the headings start where the gauges start.
    formLayout->addRow(new QLabel(graphicTab), gaugeHeader);
    tcuLabel = named(new QLabel(graphicTab), "tcuLabel");
    tcuLabel->setFont(pointFont(16));
    tcuGroup = named(new QHBoxLayout(), "tcuGroup");
    tcuGroup->setSpacing(6);
    // Keeps QProgressBar's default range of 0 to 100, which fits the percent heading above it.
    tcuBrightnessGauge = named(new QProgressBar(graphicTab), "tcuBrightnessGauge");
    // Fixes the direction, so the bar and its row mate sensor1ReadingGauge fill from the left even
    // in a right-to-left application.
    tcuBrightnessGauge->setLayoutDirection(Qt::LeftToRight);
    tcuBrightnessGauge->setStyleSheet(QString::fromLatin1(kYellowSheet));
    tcuRSSIGauge = rssiGauge(graphicTab, "tcuRSSIGauge");
    tcuSecondsField = secondsField(graphicTab, "tcuSecondsField");
    tcuGroup->addWidget(tcuBrightnessGauge);
    tcuGroup->addWidget(tcuRSSIGauge);
    tcuGroup->addWidget(tcuSecondsField);
    formLayout->addRow(tcuLabel, tcuGroup);

    sensor1Label = named(new QLabel(graphicTab), "sensor1Label");
    sensor1Label->setFont(pointFont(16));
    sensor1Group = named(new QHBoxLayout(), "sensor1Group");
    sensor1Group->setSpacing(6);
    sensor1ReadingGauge = named(new QProgressBar(graphicTab), "sensor1ReadingGauge");
    sensor1ReadingGauge->setLayoutDirection(Qt::LeftToRight);
    // The maximum stays at its default of 100, so the range is -100 to 100: a value of 0 fills
    // half the bar, 50 fills three quarters.
    sensor1ReadingGauge->setMinimum(-100);
    sensor1ReadingGauge->setTextVisible(true);
    sensor1ReadingGauge->setInvertedAppearance(false);
    sensor1ReadingGauge->setAutoFillBackground(false);
    sensor1ReadingGauge->setStyleSheet(QString::fromLatin1(kOrangeSheet));
    sensor1RSSIGauge = rssiGauge(graphicTab, "sensor1RSSIGauge");
    sensor1SecondsField = secondsField(graphicTab, "sensor1SecondsField");
    // Three characters hold up to 999. QLineEdit cuts longer text at the limit, so "1000" would
    // appear as "100".
    sensor1SecondsField->setMaxLength(3);
    sensor1SecondsField->setReadOnly(true);
    sensor1Group->addWidget(sensor1ReadingGauge);
    sensor1Group->addWidget(sensor1RSSIGauge);
    sensor1Group->addWidget(sensor1SecondsField);
    formLayout->addRow(sensor1Label, sensor1Group);

    // Full screen, the gauges keep a readable width in the middle.
    auto* gauges = named(new QWidget(graphicTab), "gaugeBox");
    // Setting the layout also moves the labels, gauges and fields from graphicTab to this box as
    // their parent. A findChild from the tab or the window still reaches them, as it searches
    // recursively.
    gauges->setLayout(formLayout);
    gauges->setMaximumWidth(kGaugeMaxWidth);
    gauges->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = named(new QHBoxLayout(), "gaugeRow");
    // The gauges' stretch of 1 wins until they reach kGaugeMaxWidth; only then do the two side
    // stretches grow. With 1500 pixels to share, the gauges get 1100 and about 200 stay free on
    // each side.
    centred->addStretch(0);
    centred->addWidget(gauges, 1);
    centred->addStretch(0);
    verticalLayout_2->addLayout(centred);
    verticalLayout_2->addItem(new QSpacerItem(20, 140, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // addTab takes ownership of the page, which was created without a parent. The title stays
    // empty until retranslateUi sets it.
    tabWidget->addTab(graphicTab, QString());

    monitorTab = named(new QWidget(), "monitorTab");
    horizontalLayout_4 = named(new QHBoxLayout(monitorTab), "horizontalLayout_4");
    horizontalLayout_4->setSpacing(6);
    horizontalLayout_4->setContentsMargins(11, 11, 11, 11);
    logView = new LogView(monitorTab);
    horizontalLayout_4->addWidget(logView);
    tabWidget->addTab(monitorTab, QString());
    // The tabs take what the window's height has beyond the top row.
    verticalLayout->addWidget(tabWidget, 1);

    // The exit button at the tab bar's end: no row of its own on a small screen.
    horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 2);
    auto* corner = named(new QWidget(tabWidget), "exitCorner");
    corner->setLayout(horizontalLayout);
    exitButton = named(new QPushButton(corner), "exitButton");
    exitButton->setIcon(QIcon(QStringLiteral(":/res/application-exit.ico")));
    horizontalLayout->addWidget(exitButton);
    tabWidget->setCornerWidget(corner, Qt::TopRightCorner);

    window->setCentralWidget(mainBox);
    statusBar = named(new QStatusBar(window), "statusBar");
    driverStateLabel = named(new QLabel(statusBar), "driverStateLabel");
    driverKindLabel = named(new QLabel(statusBar), "driverKindLabel");
    tcuStateLabel = named(new QLabel(statusBar), "tcuStateLabel");
    // Widgets added this way sit on the left and are covered while the status bar shows a
    // temporary message; the permanent one added after them sits on the right and stays visible.
    statusBar->addWidget(driverStateLabel);
    statusBar->addWidget(driverKindLabel);
    statusBar->addPermanentWidget(tcuStateLabel);
    window->setStatusBar(statusBar);
    // Has to follow both addTab calls and the creation of the exit button, table and log view,
    // since it uses them all.
    retranslateUi(window);
    tabWidget->setCurrentIndex(0);
}

// Sets the texts from their sources again, so it can be repeated after a change of translator. The
// notice and the status bar's labels are not touched and keep what they show.
void MainWindowForm::retranslateUi(QMainWindow* window) {
    // The context "MainWindow" and these source texts are what the
    // translation files are keyed by: a change here orphans translations.
    // The version --version prints.
    window->setWindowTitle(
        QCoreApplication::translate("gui::MainWindow", "VarnoPad %1").arg(QString::fromLatin1(common::versionText())));
    for (BcdWidget* w : {id1_1, id1_2, id1_3, id2_1, id2_2, id2_3}) {
        w->setToolTip(QCoreApplication::translate("gui::MainWindow", "A simple BCD digit widget."));
        w->setWhatsThis(QCoreApplication::translate("gui::MainWindow", "A simple BCD digit."));
    }
    id1Label->setText(QCoreApplication::translate("gui::MainWindow", "Network address"));
    id2Label->setText(QCoreApplication::translate("gui::MainWindow", "Sensor"));
    readingHeader->setText(QCoreApplication::translate("gui::MainWindow", "Brightness (%)"));
    signalHeader->setText(QCoreApplication::translate("gui::MainWindow", "Signal (dBm)"));
    secondsHeader->setText(QCoreApplication::translate("gui::MainWindow", "Last frame (s)"));
    tcuLabel->setText(QCoreApplication::translate("gui::MainWindow", "TCU"));
    sensor1Label->setText(QCoreApplication::translate("gui::MainWindow", "Sensor"));
    // Looking the page up by its widget keeps the title right if tabs are reordered. The ampersand
    // marks the shortcut letter, so translations should choose letters that do not clash with the
    // other tabs or the exit button.
    tabWidget->setTabText(tabWidget->indexOf(graphicTab), QCoreApplication::translate("gui::MainWindow", "&Instrumente"));
    tabWidget->setTabText(tabWidget->indexOf(monitorTab), QCoreApplication::translate("gui::MainWindow", "&Monitor"));
    exitButton->setText(QCoreApplication::translate("gui::MainWindow", "E&xit"));
    // The table and the log view translate their own texts, so a language change has to be passed
    // on to them.
    tcuTable->retranslate();
    logView->retranslate();
}

}  // namespace gui
