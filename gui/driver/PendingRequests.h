// Commands sent to the driver that wait for their final answer: each gets an
// id, and exactly one reply (the response, or the exception with that id, or
// the end of the driver) reaches its handler.
#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>

namespace gui {

struct Reply {
    bool ok = false;
    QJsonObject response;  // ok: the whole response message
    QString error;         // not ok: the exception's text, or why none came
    QString reason;        // not ok: the exception's "reason", when present
    bool driverGone = false;  // not ok: no answer, the driver ended or was not running
};

using ReplyHandler = std::function<void(const Reply&)>;
using ProgressHandler = std::function<void(int percent)>;

class PendingRequests {
public:
    // A fresh id for a command, and the handlers for its answer.
    QString add(ReplyHandler onReply, ProgressHandler onProgress = {});
    bool contains(const QString& id) const { return pending_.count(id) != 0; }
    std::size_t size() const { return pending_.size(); }

    // Each returns true when the message belonged to a pending command; the
    // final ones end it before its handler runs, so a handler may send anew.
    bool response(const QJsonObject& message);
    bool exception(const QString& id, const QString& text, const QString& reason);
    bool progress(const QString& id, int percent);
    // Every pending command ends with this error (the driver has gone).
    void failAll(const QString& error);

private:
    struct Handlers {
        ReplyHandler onReply;
        ProgressHandler onProgress;
    };
    bool finish(const QString& id, const Reply& reply);

    std::map<QString, Handlers> pending_;
    unsigned long next_ = 1;
};

}  // namespace gui
