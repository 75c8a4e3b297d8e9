// The monitor tab: the log with its controls (pause, clear, save, search,
// filters by channel and kind). Lines arrive one by one and reach the text
// area in batches; the area follows new lines unless the operator scrolled
// up. What is kept and what is shown are decided by LogHistory and LogFilter.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <map>
#include <set>

#include "gui/monitor/LogHistory.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gui {

class LogView : public QWidget {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent = nullptr);

    void append(LogEntry entry);
    // Shows what waits for the next batch now.
    void flush();
    void setLimit(int lines);
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    void clear();
    void setFilter(const LogFilter& filter);
    const LogFilter& filter() const { return filter_; }
    // The lines the filter lets through, as shown, into path. False with the
    // reason in *error when it cannot be written.
    bool saveTo(const QString& path, QString* error) const;
    // A channel the channel filter offers.
    void addChannel(int channel);

    const LogHistory& history() const { return history_; }
    // Every kept line as received, one a line (for tests and the save).
    QString historyText() const;
    QString shownText() const;

    QPlainTextEdit* textArea() const { return text_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* saveButton() const { return save_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* channelBox() const { return channelBox_; }
    QCheckBox* kindBox(LogKind kind) const { return kindBoxes_.at(kind); }

    void retranslate();

private:
    void rebuild();
    void readControls();
    void saveWithDialog();

    LogHistory history_;
    LogFilter filter_;
    bool paused_ = false;
    QStringList pending_;
    QTimer batch_;
    std::set<int> channels_;

    QPlainTextEdit* text_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* save_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* channelBox_ = nullptr;
    std::map<LogKind, QCheckBox*> kindBoxes_;
};

}  // namespace gui
