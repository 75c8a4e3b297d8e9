#include "gui/monitor/LogView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

namespace gui {

namespace {

// Short enough to feel live, long enough that a burst becomes one insert.
constexpr int kBatchMs = 25;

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
    channelBox_ = new QComboBox(this);
    channelBox_->setObjectName(QStringLiteral("logChannelBox"));
    channelBox_->addItem(QString(), -1);
    controls->addWidget(pause_);
    controls->addWidget(clear_);
    controls->addWidget(save_);
    controls->addWidget(search_, 1);
    controls->addWidget(channelBox_);
    for (const LogKind kind : kKinds) {
        auto* box = new QCheckBox(this);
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
    text_->setMaximumBlockCount(history_.limit());
    text_->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(text_);

    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    connect(&batch_, &QTimer::timeout, this, &LogView::flush);
    connect(pause_, &QPushButton::toggled, this, &LogView::setPaused);
    connect(clear_, &QPushButton::clicked, this, &LogView::clear);
    connect(save_, &QPushButton::clicked, this, &LogView::saveWithDialog);
    connect(search_, &QLineEdit::textChanged, this, &LogView::readControls);
    connect(channelBox_, qOverload<int>(&QComboBox::currentIndexChanged), this, &LogView::readControls);
    retranslate();
}

void LogView::retranslate() {
    pause_->setText(paused_ ? tr("Resume") : tr("Pause"));
    clear_->setText(tr("Clear"));
    save_->setText(tr("Save…"));
    search_->setPlaceholderText(tr("Search"));
    channelBox_->setItemText(0, tr("All channels"));
    for (int i = 1; i < channelBox_->count(); ++i)
        channelBox_->setItemText(i, tr("Channel %1").arg(channelBox_->itemData(i).toInt()));
    kindBoxes_[LogKind::TX]->setText(QStringLiteral("TX"));
    kindBoxes_[LogKind::RX]->setText(QStringLiteral("RX"));
    kindBoxes_[LogKind::EV]->setText(QStringLiteral("EV"));
    kindBoxes_[LogKind::ER]->setText(QStringLiteral("ER"));
    kindBoxes_[LogKind::Frame]->setText(tr("Frames"));
}

void LogView::append(LogEntry entry) {
    if (entry.channel >= 0) addChannel(entry.channel);
    const bool shown = !paused_ && filter_.matches(entry);
    if (shown) pending_.append(formatEntry(entry));
    history_.append(std::move(entry));
    // What waits beyond the limit would be cut by the area anyway.
    while (pending_.size() > history_.limit()) pending_.removeFirst();
    if (shown && !batch_.isActive()) batch_.start();
}

void LogView::flush() {
    batch_.stop();
    if (pending_.isEmpty()) return;
    QScrollBar* bar = text_->verticalScrollBar();
    const bool follow = bar->value() >= bar->maximum();
    const int kept = bar->value();
    text_->appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
    bar->setValue(follow ? bar->maximum() : kept);
}

void LogView::rebuild() {
    pending_.clear();
    batch_.stop();
    QStringList lines;
    for (const LogEntry& e : history_.entries())
        if (filter_.matches(e)) lines.append(formatEntry(e));
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

void LogView::setLimit(int lines) {
    history_.setLimit(lines);
    text_->setMaximumBlockCount(history_.limit());
}

void LogView::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (pause_->isChecked() != paused) pause_->setChecked(paused);
    retranslate();
    if (paused) {
        flush();
    } else {
        // What came in meanwhile was kept; the view catches up at once.
        rebuild();
    }
}

void LogView::clear() {
    history_.clear();
    pending_.clear();
    batch_.stop();
    text_->clear();
}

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
    if (!paused_) rebuild();
}

void LogView::readControls() {
    LogFilter f;
    f.search = search_->text();
    f.channel = channelBox_->currentData().toInt();
    f.kinds = 0;
    for (const auto& [kind, box] : kindBoxes_)
        if (box->isChecked()) f.kinds |= static_cast<int>(kind);
    filter_ = f;
    if (!paused_) rebuild();
}

void LogView::addChannel(int channel) {
    if (!channels_.insert(channel).second) return;
    int row = 1;
    while (row < channelBox_->count() && channelBox_->itemData(row).toInt() < channel) ++row;
    const QSignalBlocker blocker(channelBox_);
    channelBox_->insertItem(row, tr("Channel %1").arg(channel), channel);
}

bool LogView::saveTo(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error) *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const LogEntry& e : history_.entries())
        if (filter_.matches(e)) bytes += formatEntry(e).toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

void LogView::saveWithDialog() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save the log"), QString(),
                                                      tr("Text files (*.txt *.log);;All files (*)"));
    if (path.isEmpty()) return;
    QString error;
    if (!saveTo(path, &error))
        QMessageBox::critical(this, tr("Error"), tr("The log could not be saved to %1: %2").arg(path, error));
}

QString LogView::historyText() const {
    QStringList lines;
    for (const LogEntry& e : history_.entries()) lines.append(e.text);
    return lines.join(QLatin1Char('\n'));
}

QString LogView::shownText() const { return text_->toPlainText(); }

}  // namespace gui
