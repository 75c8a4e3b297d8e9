/*
 * Follows the driver's monitor messages and writes each as text or as one JSON object, to standard
 * output and, if chosen, to a file. runMonitor installs a callback in the observer and then stays
 * in follow; the callback filters by channel, works out the time stamp, decodes the frame and
 * hands finished lines to emit. How follow ends decides the exit code.
 */
#include "cli/Monitor.h"

#include <ctime>

#include "cli/Choice.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "client/FrameDecoder.h"
#include "client/Protocol.h"
#include "common/System.h"

namespace cli {

namespace {

std::string frameText(const client::FrameRecord& r) {
    std::string text = "  frame " + r.direction + " " + std::to_string(r.ip[0]) + "." + std::to_string(r.ip[1]) + "." +
                       std::to_string(r.ip[2]) + "." + std::to_string(r.ip[3]);
    if (r.isSensor()) text += " sensor";
    // A negative number is shown as "?"; a field the frame does not have is left out.
    if (r.hasValue) text += " value " + (r.value < 0 ? std::string("?") : std::to_string(r.value));
    if (r.hasRssi) text += " rssi " + (r.rssi < 0 ? std::string("?") : std::to_string(r.rssi));
    return text;
}

}  // namespace

std::string eventTime(long long tm, std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const long long nowMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // At 3000 ms into the minute, a stamp of 59000 gives -56000; adding 60000 makes it 4000 ms
    // ago, in the previous minute.
    long long back = nowMs % 60000 - tm;
    // A stamp later in the minute than now was made in the previous minute;
    // one that makes no sense is the arrival time.
    if (tm < 0 || tm >= 60000) back = 0;
    else if (back < 0) back += 60000;
    const long long at = nowMs - back;
    const std::time_t seconds = static_cast<std::time_t>(at / 1000);
    std::tm local{};
    common::localTime(seconds, local);
    char date[32], zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);  // +0100
    const std::string z = zone;
    char text[64];
    // strftime writes the zone as +0100; splitting it after three characters gives +01:00.
    // Milliseconds are padded, so 7 becomes .007.
    std::snprintf(text, sizeof text, "%s.%03lld%s:%s", date, at % 1000, z.substr(0, 3).c_str(), z.substr(3).c_str());
    return text;
}

int runMonitor(Session& session, const MonitorOptions& options) {
    const GlobalOptions& g = session.options();
    if (session.installation().channels.empty())
        throw NoTcuError("no TCU found: is it plugged in? `varno ports` lists what the driver sees");
    // Every channel, or the one chosen.
    const int only = g.tcu.by == TcuChoice::By::Only ? -1 : chooseChannel(g.tcu, session.installation(), Needs::Channel);
    auto emit = [&options](const std::string& line) {
        writeLine(line);
        if (options.file) {
            *options.file << line << '\n';
            // Flushed per line, so the file is up to date while the monitor runs.
            options.file->flush();
        }
    };
    client::Observer o = session.observer();
    // The callback refers to locals of this function, so it must not be used after runMonitor
    // returns.
    o.monitor = [&](const jsonx::json& m) {
        const jsonx::json& ch = m.find("ch");
        if (only >= 0 && ch.toInt() != only) return;
        // A message without "tm" becomes -1, which eventTime turns into the arrival time.
        const long long tm = m.find("tm").kind() == jsonx::json::Undefined ? -1 : static_cast<long long>(m.find("tm").toInt());
        const std::string stamp = options.timestamps ? eventTime(tm, std::chrono::system_clock::now()) : std::string();
        const std::string text = m.find("monitor").toText();
        const auto frame = options.decode ? client::decodeFrame(client::monitorLine(m)) : std::nullopt;
        if (g.json) {
            jsonx::json line = jsonx::json::make(jsonx::json::Object);
            line.member("ch") = ch;
            line.member("monitor") = text;
            if (options.timestamps) line.member("time") = stamp;
            // frameJson gives text; parsing it embeds the frame as an object, not as a quoted
            // string.
            if (frame) line.member("frame") = jsonx::json::parse(client::frameJson(*frame));
            emit(line.dump());
            return;
        }
        emit((stamp.empty() ? "" : stamp + " ") + text);
        // Indented by the stamp and its space, so the frame stands under the message text.
        if (frame) emit((stamp.empty() ? "" : std::string(stamp.size() + 1, ' ')) + frameText(*frame));
    };
    try {
        session.driver().follow(o);
    } catch (const client::Interrupted&) {
        return kSuccess;  // Ctrl-C, or the reader gone (`varno monitor | head`), is how a monitor ends
    } catch (const OutputClosed&) {
        return kSuccess;
    }
    // Reached only when follow returns by itself: the driver ended without being asked to.
    return kFailed;
}

}  // namespace cli
