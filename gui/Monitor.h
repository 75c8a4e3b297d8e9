// The driver's log in the monitor tab, and the radio-frame decoder that
// feeds the gauges through the main window's queue.
#pragma once

#include <QObject>
#include <QString>

class Driver;
class MessageQueue;
class QTextBrowser;

class Monitor : public QObject {
    Q_OBJECT
public:
    // parent: the main window; queue: where decoded frames are posted.
    Monitor(QObject* parent, MessageQueue* queue);

    void setView(QTextBrowser* view);
    void attach(Driver* driver);
    void detach(Driver* driver);
    void setFilter(int filter1, int filter2);

    int filter1() const { return filter1_; }
    int filter2() const { return filter2_; }

public slots:
    void on_monitor(const QString& data);

private:
    void appendLine(const QString& line);

    MessageQueue* queue_;
    QTextBrowser* view_ = nullptr;
    int filter1_ = 0;
    int filter2_ = 0;
    bool hasLines_ = false;
};
