/*
 * Shows the monitor log as filtered, searchable text. append stores each entry in history_ and
 * queues the matching ones in pending_, which flush writes to the text area in batches while the
 * view is visible. A change of filter, or resuming after a pause, goes through rebuild, which
 * makes the whole text anew from history_. Two flags govern scrolling: follow_ says whether the
 * view sticks to the newest line, and scrolling_ marks the view's own moves so that they are not
 * taken for the operator's. save writes from history_, not from the text area.
 */
#include "gui/monitor/LogView.h"

#include "gui/SaveName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace gui {

namespace {

// Short enough to feel live, long enough that a burst becomes one insert.
constexpr int kBatchMs = 25;
// The highlights follow new lines at this pace, not on every batch.
constexpr int kHighlightMs = 200;
// Matches highlighted at most; the count covers all of them.
constexpr int kMaxHighlights = 2000;
const QColor kMatchColour(0xff, 0xe0, 0x82);
// A line longer than this (a scenery upload's command) is shown cut, with
// its length; the log keeps it whole, and a save writes it whole.
constexpr int kMaxShownChars = 2000;

// The search field's widest, in characters.
constexpr int kSearchFieldChars = 40;

// The order of the check boxes in the control row.
const LogKind kKinds[] = {LogKind::TX, LogKind::RX, LogKind::EV, LogKind::ER, LogKind::Frame};

}  // namespace

LogView::LogView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(6);
    pause_ = new QPushButton(this);
    pause_->setObjectName(QStringLiteral("logPauseButton"));
    pause_->setCheckable(true);
    clear_ = new QPushButton(this);
    clear_->setObjectName(QStringLiteral("logClearButton"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("logSaveButton"));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("logSearchField"));
    search_->setClearButtonEnabled(true);
    matchLabel_ = new QLabel(this);
    matchLabel_->setObjectName(QStringLiteral("logMatchLabel"));
    channelBox_ = new QComboBox(this);
    channelBox_->setObjectName(QStringLiteral("logChannelBox"));
    // Row 0 stands for all channels: its data, -1, is what LogFilter takes as no channel filter.
    // retranslate gives it its text.
    channelBox_->addItem(QString(), -1);
    controls->addWidget(pause_);
    controls->addWidget(clear_);
    controls->addWidget(save_);
    // Wide enough for a long search; full screen, the room left goes
    // between the search and the filters.
    search_->setMaximumWidth(search_->fontMetrics().averageCharWidth() * kSearchFieldChars);
    controls->addWidget(search_, 1);
    controls->addWidget(matchLabel_);
    controls->addStretch();
    controls->addWidget(channelBox_);
    for (const LogKind kind : kKinds) {
        auto* box = new QCheckBox(this);
        // Checked before the signal is connected: readControls ends in rebuild, which needs text_,
        // and that is created further down.
        box->setChecked(true);
        kindBoxes_[kind] = box;
        controls->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &LogView::readControls);
    }
    kindBoxes_[LogKind::TX]->setObjectName(QStringLiteral("logKindTX"));
    kindBoxes_[LogKind::RX]->setObjectName(QStringLiteral("logKindRX"));
    kindBoxes_[LogKind::EV]->setObjectName(QStringLiteral("logKindEV"));
    kindBoxes_[LogKind::ER]->setObjectName(QStringLiteral("logKindER"));
    kindBoxes_[LogKind::Frame]->setObjectName(QStringLiteral("logKindFrames"));
    layout->addLayout(controls);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("logText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The area drops its own oldest blocks at the history's limit, so appending needs no trimming
    // by hand.
    text_->setMaximumBlockCount(history_.limit());
    text_->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(text_);

    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    // Out of view the lines wait (at most as many as are kept): laying out
    // a text nobody sees costs a busy log its time; shown, it catches up.
    connect(&batch_, &QTimer::timeout, this, [this] {
        if (isVisible()) flush();
    });
    highlightLater_.setSingleShot(true);
    highlightLater_.setInterval(kHighlightMs);
    connect(&highlightLater_, &QTimer::timeout, this, &LogView::highlight);
    QScrollBar* bar = text_->verticalScrollBar();
    // The operator scrolling up stops the view following; back at the end,
    // it follows again.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Moves made under scrolling_ are the view's own, and those of a hidden area come from
        // layout; neither may change follow_.
        if (!scrolling_ && text_->isVisible()) follow_ = value >= bar->maximum();
    });
    // A range that changes while the view follows (new lines, a new size,
    // the tab shown again) keeps the newest line in view.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (follow_) scrollToEnd();
    });
    connect(pause_, &QPushButton::toggled, this, &LogView::setPaused);
    connect(clear_, &QPushButton::clicked, this, &LogView::clear);
    connect(save_, &QPushButton::clicked, this, &LogView::save);
    // save calls this with a proposed path; an empty result means the operator cancelled.
    chooseFile_ = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, tr("Save the log"), proposed,
                                            tr("Log files (*.log);;Text files (*.txt);;All files (*)"));
    };
    connect(search_, &QLineEdit::textChanged, this, &LogView::readControls);
    connect(channelBox_, qOverload<int>(&QComboBox::currentIndexChanged), this, &LogView::readControls);
    // Comes last because it sets texts on the controls created above.
    retranslate();
}

// Also run by setPaused and highlight, since the pause button's text and the match count depend on
// state as well as on language.
void LogView::retranslate() {
    pause_->setText(paused_ ? tr("Res&ume") : tr("P&ause"));
    clear_->setText(tr("&Clear"));
    save_->setText(tr("Sa&ve…"));
    search_->setPlaceholderText(tr("Search"));
    channelBox_->setItemText(0, tr("All channels"));
    // The numbers are read back from the item data, so the texts can be rebuilt in another
    // language.
    for (int i = 1; i < channelBox_->count(); ++i)
        channelBox_->setItemText(i, tr("Channel %1").arg(channelBox_->itemData(i).toInt()));
    kindBoxes_[LogKind::TX]->setText(QStringLiteral("TX"));
    kindBoxes_[LogKind::RX]->setText(QStringLiteral("RX"));
    kindBoxes_[LogKind::EV]->setText(QStringLiteral("EV"));
    kindBoxes_[LogKind::ER]->setText(QStringLiteral("ER"));
    kindBoxes_[LogKind::Frame]->setText(tr("Frames"));
    search_->setToolTip(tr("Shows only the lines that contain the text, highlighted (Ctrl+F)"));
    if (filter_.search.isEmpty()) matchLabel_->clear();
    else matchLabel_->setText(matches_ == 0 ? tr("no match") : tr("%n matches", nullptr, matches_));
}

// Numbers the entry and keeps it in history_ whether it is shown or not, so a later rebuild can
// bring it back. The line to show is formatted before the entry is moved away.
void LogView::append(LogEntry entry) {
    if (entry.channel >= 0) addChannel(entry.channel);
    entry.seq = ++seq_;
    const bool shown = !paused_ && filter_.matches(entry);
    if (shown) pending_.append(shownLine(entry));
    history_.append(std::move(entry));
    // What waits beyond the limit would be cut by the area anyway.
    while (pending_.size() > history_.limit()) pending_.removeFirst();
    // A running timer is not restarted; otherwise a steady stream of lines would keep putting the
    // flush off.
    if (shown && !batch_.isActive()) batch_.start();
}

// Writes the queued lines as one insert. Called directly, it also works on a hidden view; only the
// timer checks visibility.
void LogView::flush() {
    batch_.stop();
    if (pending_.isEmpty()) return;
    QScrollBar* bar = text_->verticalScrollBar();
    const int kept = bar->value();
    scrolling_ = true;
    text_->appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
    // Inserting may move the scroll bar, so a view that does not follow is put back to where the
    // operator had it.
    bar->setValue(follow_ ? bar->maximum() : kept);
    scrolling_ = false;
    if (!filter_.search.isEmpty() && !highlightLater_.isActive()) highlightLater_.start();
}

// A formatted line of 5000 characters shows its first 2000 and then "… (5000 characters)"; the
// length is taken before the cut.
QString LogView::shownLine(const LogEntry& entry) {
    QString line = formatEntry(entry);
    if (line.size() <= kMaxShownChars) return line;
    const int length = line.size();
    line.truncate(kMaxShownChars);
    return line + tr("… (%n characters)", nullptr, length);
}

// While paused, only entries numbered up to pausedAt_ count as shown, so a filter changed during a
// pause still leaves out what came later.
bool LogView::shows(const LogEntry& entry) const {
    return (!paused_ || entry.seq <= pausedAt_) && filter_.matches(entry);
}

// Makes the text anew from history_ under the current filter and pause, then returns to the newest
// line.
void LogView::rebuild() {
    // The queued lines are in history_ already; left in the queue, they would appear twice.
    pending_.clear();
    batch_.stop();
    QStringList lines;
    for (const LogEntry& e : history_.entries())
        if (shows(e)) lines.append(shownLine(e));
    scrolling_ = true;
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    scrolling_ = false;
    follow_ = true;
    scrollToEnd();
    highlight();
}

void LogView::scrollToEnd() {
    QScrollBar* bar = text_->verticalScrollBar();
    scrolling_ = true;
    bar->setValue(bar->maximum());
    scrolling_ = false;
}

// Writes the lines that waited while the view was hidden, then restores the scroll position: the
// end if following, otherwise the value hideEvent kept.
void LogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    flush();
    // The text area lays itself out anew once shown, and puts its scroll
    // bar where it likes: the view's place is set after that.
    QTimer::singleShot(0, this, [this] {
        if (follow_) {
            scrollToEnd();
        } else {
            scrolling_ = true;
            text_->verticalScrollBar()->setValue(keptValue_);
            scrolling_ = false;
        }
    });
}

void LogView::hideEvent(QHideEvent* event) {
    keptValue_ = text_->verticalScrollBar()->value();
    QWidget::hideEvent(event);
}

// Finds the matches in the shown text, marks the first kMaxHighlights and counts them all. It
// counts occurrences, not lines: a line holding the text twice adds two.
void LogView::highlight() {
    highlightLater_.stop();
    QList<QTextEdit::ExtraSelection> selections;
    matches_ = 0;
    if (!filter_.search.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(kMatchColour);
        QTextDocument* document = text_->document();
        QTextCursor at(document);
        for (;;) {
            // Each search goes on from the previous match, and a null cursor means there are no
            // more. find ignores case by default, as LogFilter::matches does.
            at = document->find(filter_.search, at);
            if (at.isNull()) break;
            ++matches_;
            if (selections.size() < kMaxHighlights) {
                QTextEdit::ExtraSelection selection;
                selection.cursor = at;
                selection.format = format;
                selections.append(selection);
            }
        }
    }
    text_->setExtraSelections(selections);
    // Puts the new count into matchLabel_.
    retranslate();
}

void LogView::setLimit(int lines) {
    history_.setLimit(lines);
    // Uses the history's limit, not lines: the history raises it to at least 1, while a maximum
    // block count of 0 would mean no limit to Qt.
    text_->setMaximumBlockCount(history_.limit());
}

// Reached from the button and from code. When code calls it, setChecked raises toggled and comes
// back here, where the first line ends the second call because paused_ is already set.
void LogView::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (pause_->isChecked() != paused) pause_->setChecked(paused);
    retranslate();
    if (paused) {
        // Lines queued before the pause belong to the frozen view, so they are written before
        // pausedAt_ is taken.
        flush();
        // What the view holds now is what it shows until it resumes.
        pausedAt_ = seq_;
    } else {
        // What came in meanwhile was kept; the view catches up at once.
        rebuild();
    }
}

// Empties history, queue and text together, so no queued line reappears. seq_ runs on, which keeps
// the comparison with pausedAt_ valid.
void LogView::clear() {
    history_.clear();
    pending_.clear();
    batch_.stop();
    text_->clear();
    highlight();
}

// Sets the filter from code and brings the controls in line with it. Signals are blocked because
// each change would run readControls, which would replace filter_ with a half-updated state of the
// controls.
void LogView::setFilter(const LogFilter& filter) {
    filter_ = filter;
    if (search_->text() != filter.search) {
        const QSignalBlocker blocker(search_);
        search_->setText(filter.search);
    }
    const int index = channelBox_->findData(filter.channel);
    if (index >= 0 && index != channelBox_->currentIndex()) {
        const QSignalBlocker blocker(channelBox_);
        channelBox_->setCurrentIndex(index);
    }
    for (const auto& [kind, box] : kindBoxes_) {
        const QSignalBlocker blocker(box);
        box->setChecked((filter.kinds & static_cast<int>(kind)) != 0);
    }
    rebuild();
}

// Builds the filter from all the controls at once: with only TX and ER checked, kinds is 1 | 8 =
// 9. The rebuild also makes the view follow the newest line again.
void LogView::readControls() {
    LogFilter f;
    f.search = search_->text();
    f.channel = channelBox_->currentData().toInt();
    f.kinds = 0;
    for (const auto& [kind, box] : kindBoxes_)
        if (box->isChecked()) f.kinds |= static_cast<int>(kind);
    filter_ = f;
    rebuild();
}

// Adds a row the first time a channel is seen, in ascending order after row 0: with channels 0 and
// 2 listed, channel 1 goes in at row 2.
void LogView::addChannel(int channel) {
    if (!channels_.insert(channel).second) return;
    int row = 1;
    while (row < channelBox_->count() && channelBox_->itemData(row).toInt() < channel) ++row;
    // Inserting above the selected row shifts the current index; unblocked, that would run
    // readControls and a full rebuild in the middle of append.
    const QSignalBlocker blocker(channelBox_);
    channelBox_->insertItem(row, tr("Channel %1").arg(channel), channel);
}

// Returns the number of entries written, or -1 with the reason in error, which may be null.
// QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
// was.
int LogView::saveTo(const QString& path, Lines which, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error) *error = file.errorString();
        return -1;
    }
    QByteArray bytes;
    int lines = 0;
    for (const LogEntry& e : history_.entries()) {
        if (which == Lines::Shown && !shows(e)) continue;
        bytes += formatEntry(e).toUtf8() + '\n';
        ++lines;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return -1;
    }
    return lines;
}

QString LogView::proposedFileName(const QDateTime& when) {
    return QStringLiteral("varno-%1.log").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString LogView::withLogExtension(const QString& path) { return withExtension(path, QStringLiteral("log")); }

// Asks which lines to save only when some kept lines are not shown, then picks the path, writes
// the file and reports it through saved. Cancelling at any of the questions ends it without
// writing.
void LogView::save() {
    flush();
    const int kept = static_cast<int>(history_.entries().size());
    int shown = 0;
    for (const LogEntry& e : history_.entries()) shown += shows(e) ? 1 : 0;
    Lines which = Lines::Kept;
    if (shown < kept) {
        QMessageBox ask(QMessageBox::Question, tr("Save the log"),
                        tr("The view shows %1 of the %2 lines kept. Which lines should the file hold?").arg(shown).arg(kept),
                        QMessageBox::Cancel, this);
        QPushButton* all = ask.addButton(tr("&All %n lines", nullptr, kept), QMessageBox::AcceptRole);
        QPushButton* onlyShown = ask.addButton(tr("&Only the %n lines shown", nullptr, shown), QMessageBox::AcceptRole);
        ask.setDefaultButton(all);
        ask.exec();
        // Both buttons have the accept role, so the choice is told by the button clicked; anything
        // but these two, such as Cancel, ends the save.
        if (ask.clickedButton() == onlyShown) which = Lines::Shown;
        else if (ask.clickedButton() != all) return;
    }
    const QString folder = lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_;
    QString path = chooseFile_ ? chooseFile_(QDir(folder).filePath(proposedFileName(QDateTime::currentDateTime())))
                               : QString();
    if (path.isEmpty()) return;
    const QString chosen = path;
    path = withLogExtension(path);
    // The extension step may have changed the name picked in the dialog, so both the chosen and
    // the final path are passed on, and a refusal ends the save.
    if (!mayWriteTo(this, tr("Save the log"), chosen, path)) return;
    QString error;
    const int lines = saveTo(path, which, &error);
    if (lines < 0) {
        QMessageBox::critical(this, tr("Error"), tr("The log could not be saved to %1: %2").arg(path, error));
        return;
    }
    // Remembered only after a successful save, so a folder that failed is not proposed next time.
    lastFolder_ = QFileInfo(path).absolutePath();
    emit saved(QFileInfo(path).absoluteFilePath(), lines);
}

// The kept lines as they arrived, without clock or frame words, regardless of filter and pause.
QString LogView::historyText() const {
    QStringList lines;
    for (const LogEntry& e : history_.entries()) lines.append(e.text);
    return lines.join(QLatin1Char('\n'));
}

// Lines still queued in pending_ are not part of this until flush writes them.
QString LogView::shownText() const { return text_->toPlainText(); }

}  // namespace gui
