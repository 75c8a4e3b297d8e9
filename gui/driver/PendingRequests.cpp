/*
 * Matches the driver's answers to waiting commands by id. response, exception and failAll each
 * build a Reply and end the command through finish, while progress leaves it waiting. A second
 * answer to the same id finds no entry and returns false.
 */
#include "gui/driver/PendingRequests.h"

namespace gui {

QString PendingRequests::add(ReplyHandler onReply, ProgressHandler onProgress) {
    const QString id = QStringLiteral("pad-%1").arg(next_++);
    pending_[id] = Handlers{std::move(onReply), std::move(onProgress)};
    return id;
}

bool PendingRequests::finish(const QString& id, const Reply& reply) {
    const auto it = pending_.find(id);
    if (it == pending_.end()) return false;
    // Copied out because erase destroys the stored handler, and the erase must come first so the
    // handler can add new commands.
    const ReplyHandler handler = it->second.onReply;
    pending_.erase(it);
    if (handler) handler(reply);
    return true;
}

bool PendingRequests::response(const QJsonObject& message) {
    Reply reply;
    reply.ok = true;
    reply.response = message;
    return finish(message.value(QStringLiteral("id")).toString(), reply);
}

bool PendingRequests::exception(const QString& id, const QString& text, const QString& reason) {
    Reply reply;
    reply.error = text;
    reply.reason = reason;
    return finish(id, reply);
}

bool PendingRequests::progress(const QString& id, int percent) {
    const auto it = pending_.find(id);
    if (it == pending_.end()) return false;
    if (it->second.onProgress) it->second.onProgress(percent);
    return true;
}

void PendingRequests::failAll(const QString& error) {
    // Starts from begin() each time, since a handler may change the map; a command added meanwhile
    // fails too.
    while (!pending_.empty()) {
        Reply reply;
        reply.error = error;
        reply.driverGone = true;
        finish(pending_.begin()->first, reply);
    }
}

}  // namespace gui
