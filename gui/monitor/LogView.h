// The monitor tab: the log with its controls (pause, clear, save, search,
// filters by channel and kind). Lines arrive one by one and reach the text
// area in batches; the area follows new lines unless the operator scrolled
// up, also after it was out of view. The search narrows the lines shown,
// highlights its matches and counts them, paused or not. What is kept and
// what is shown are decided by LogHistory and LogFilter.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <set>

#include "gui/monitor/LogHistory.h"

class QCheckBox;
class QComboBox;
class QLabel;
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

    // Which lines a save writes: every line kept, or those the view shows.
    enum class Lines { Kept, Shown };
    // The lines, formatted as shown, into path. The number written, or -1
    // with the reason in *error when it cannot be written.
    int saveTo(const QString& path, Lines which, QString* error) const;
    // "varno-20261231-080910.log" for a save at that time.
    static QString proposedFileName(const QDateTime& when);
    // A name without an extension gets ".log".
    static QString withLogExtension(const QString& path);
    // Who picks the file a save writes (a dialog by default; tests answer
    // it): given the proposed path, the chosen one or empty to cancel.
    using FileChooser = std::function<QString(const QString& proposed)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // A channel the channel filter offers.
    void addChannel(int channel);

    const LogHistory& history() const { return history_; }
    // Every kept line as received, one a line (for tests and the save).
    QString historyText() const;
    QString shownText() const;
    // Matches of the search in the lines shown.
    int matchCount() const { return matches_; }

    QPlainTextEdit* textArea() const { return text_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* saveButton() const { return save_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* matchLabel() const { return matchLabel_; }
    QComboBox* channelBox() const { return channelBox_; }
    QCheckBox* kindBox(LogKind kind) const { return kindBoxes_.at(kind); }

    void retranslate();

public slots:
    // Asks which lines when the view shows fewer than are kept, proposes a
    // file name, writes, and tells where (saved) or why not (a box).
    void save();

signals:
    void saved(const QString& path, int lines);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void readControls();
    // The entries the view shows: the filter's, and while paused only
    // those that came before the pause.
    bool shows(const LogEntry& entry) const;
    // The entry as the text area shows it.
    static QString shownLine(const LogEntry& entry);
    void highlight();
    void scrollToEnd();

    LogHistory history_;
    LogFilter filter_;
    bool paused_ = false;
    quint64 seq_ = 0;       // the last entry's
    quint64 pausedAt_ = 0;  // the last entry shown when the view paused
    QStringList pending_;
    QTimer batch_;
    QTimer highlightLater_;
    int matches_ = 0;
    // The view keeps to its newest line unless the operator scrolled up.
    bool follow_ = true;
    bool scrolling_ = false;  // the view moves itself
    int keptValue_ = 0;       // where the operator was when the view was hidden
    std::set<int> channels_;
    FileChooser chooseFile_;
    QString lastFolder_;  // where the last save went

    QPlainTextEdit* text_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* save_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* matchLabel_ = nullptr;
    QComboBox* channelBox_ = nullptr;
    std::map<LogKind, QCheckBox*> kindBoxes_;
};

}  // namespace gui
