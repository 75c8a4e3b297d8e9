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
#include <QElapsedTimer>
#include <functional>

namespace guitest {

struct SeenBox {
    QString title;
    QString text;
    QString informative;  // the box's informative text (a question under it)
    QString details;      // the text under "Show details"
};

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    BoxAnswerer();

    // The button pressed for boxes with this title (default: Ok, or No for a
    // question).
    void answer(const QString& title, QMessageBox::StandardButton button) { answers_[title] = button; }
    // Called on every look at an open box before it is answered; the box
    // is answered once fn returns true (or boundMs after it opened, so a test
    // never hangs in a box's event loop). Test code cannot run while a box
    // is open, so anything a test does during a box goes in here.
    void whileOpen(std::function<bool(QMessageBox*)> fn, int boundMs = 10000) {
        whileOpen_ = std::move(fn);
        boundMs_ = boundMs;
    }

    const QVector<SeenBox>& seen() const { return seen_; }
    int count(const QString& title) const;
    QString titles() const;  // for failure messages
    // The box that is open now, or null.
    QMessageBox* openBox() const;

private:
    void poll();

    QTimer poller_;
    QMap<QString, QMessageBox::StandardButton> answers_;
    QVector<SeenBox> seen_;
    QMessageBox* lastSeen_ = nullptr;
    QElapsedTimer openFor_;
    std::function<bool(QMessageBox*)> whileOpen_;
    int boundMs_ = 10000;
};

}  // namespace guitest
