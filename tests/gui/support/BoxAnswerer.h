// Answers the message boxes the GUI opens, as an operator would: it watches
// for the active modal widget and presses a button chosen by the box's title.
// Every box it saw is kept in order.
#pragma once

#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

namespace guitest {

struct SeenBox {
    QString title;
    QString text;
};

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    BoxAnswerer();

    // The button pressed for boxes with this title (default: Ok, or No for a
    // question).
    void answer(const QString& title, QMessageBox::StandardButton button) { answers_[title] = button; }
    // Stop answering: boxes stay open until resumed.
    void hold(bool on) { held_ = on; }

    const QVector<SeenBox>& seen() const { return seen_; }
    int count(const QString& title) const;
    QString titles() const;  // for failure messages
    // The box that is open and not yet answered (held), or null.
    QMessageBox* openBox() const;

private:
    void poll();

    QTimer poller_;
    QMap<QString, QMessageBox::StandardButton> answers_;
    QVector<SeenBox> seen_;
    QMessageBox* lastSeen_ = nullptr;
    bool held_ = false;
};

}  // namespace guitest
