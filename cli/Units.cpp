#include "cli/Units.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "cli/Choice.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "client/SiteUnits.h"
#include "client/UnitJson.h"
#include "common/System.h"
#include "common/Time.h"

namespace cli {

namespace {

using WallClock = std::chrono::system_clock;

std::string pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

bool isNumber(const jsonx::json& v) {
    return v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned || v.kind() == jsonx::json::Real;
}

std::string dbmText(const jsonx::json& v) {
    if (!isNumber(v)) return "-";
    char text[32];
    if (v.kind() == jsonx::json::Real) std::snprintf(text, sizeof text, "%.1f dBm", v.toReal());
    else std::snprintf(text, sizeof text, "%lld dBm", static_cast<long long>(v.toInt()));
    return text;
}

// "14:03:07" today, "2026-12-30 14:03" before; "-" for no time.
std::string localTime(const std::string& iso, WallClock::time_point now) {
    WallClock::time_point at;
    if (!common::parseIsoUtc(iso, at)) return "-";
    const std::time_t t = WallClock::to_time_t(at), n = WallClock::to_time_t(now);
    std::tm local{}, today{};
    common::localTime(t, local);
    common::localTime(n, today);
    char text[32];
    if (local.tm_year == today.tm_year && local.tm_yday == today.tm_yday) std::strftime(text, sizeof text, "%H:%M:%S", &local);
    else std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// "3 s ago", "4 min ago", "2 h ago", "5 d ago".
std::string ago(const std::string& iso, WallClock::time_point now) {
    WallClock::time_point at;
    if (!common::parseIsoUtc(iso, at)) return "-";
    const long long s = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(now - at).count());
    if (s < 120) return std::to_string(s) + " s ago";
    if (s < 2 * 3600) return std::to_string(s / 60) + " min ago";
    if (s < 2 * 86400) return std::to_string(s / 3600) + " h ago";
    return std::to_string(s / 86400) + " d ago";
}

std::array<long long, 4> addressOf(const jsonx::json& row) {
    std::array<long long, 4> a{};
    const auto& ip = row.find("ip").items();
    for (std::size_t i = 0; i < a.size() && i < ip.size(); ++i) a[i] = ip[i].toInt();
    return a;
}

// What the TCUs heard: listened for here, or asked of varnod.
jsonx::json heard(Session& session, const UnitsOptions& options, int only) {
    client::DriverClient& driver = session.driver();
    if (options.sinceStart) {
        if (!driver.shared())
            throw UsageError("--since-start asks varnod, and this varno runs its own driver (" + driver.driverText() +
                             "): start varnod, or listen with --seconds N");
        jsonx::json query = jsonx::json::make(jsonx::json::Object);
        query.member("cmd") = client::kHubUnitsCommand;
        if (only >= 0) query.member("ch") = only;
        const jsonx::json response = driver.call(query, session.observer());
        const jsonx::json& result = response.find("result");
        if (result.kind() != jsonx::json::Array) throw std::runtime_error("varnod's answer about the units is no list: " + response.dump());
        // The note a full table gave on varnod's log, for this reader too.
        for (const jsonx::json& entry : result.items())
            if (entry.find("dropped").toInt() > 0)
                complain("note: " + client::SiteUnits::fullNote(static_cast<int>(entry.find("ch").toInt()),
                                                                client::UnitTable::Limits{}.capacity));
        return result;
    }
    client::SiteUnits site({options.quietAfter, client::UnitTable::Limits{}.capacity},
                           [](int, const std::string& note) { complain("note: " + note); });
    client::Observer o = session.observer();
    o.monitor = [&](const jsonx::json& m) {
        if (only >= 0 && m.find("ch").toInt() != only) return;
        site.hear(m, WallClock::now());
    };
    if (!session.options().quiet && ::isatty(STDERR_FILENO))
        complain("listening " + std::to_string(options.listen.count()) + " s for radio frames ...");
    driver.follow(o, client::DriverLink::Clock::now() + options.listen);
    const WallClock::time_point now = WallClock::now();
    if (only >= 0) return client::siteUnitsJson(site, now, only);
    return client::siteUnitsJson(site, now);
}

}  // namespace

std::vector<jsonx::json> unitRows(const jsonx::json& entries, WallClock::time_point now, std::chrono::seconds quietAfter) {
    std::vector<jsonx::json> rows;
    for (const jsonx::json& entry : entries.items()) {
        const jsonx::json& ch = entry.find("ch");
        for (const jsonx::json& unit : entry.find("units").items()) {
            jsonx::json row = unit;
            row.member("ch") = ch;
            WallClock::time_point last;
            if (common::parseIsoUtc(unit.find("last_seen").toText(), last)) row.member("quiet") = now - last >= quietAfter;
            rows.push_back(std::move(row));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const jsonx::json& a, const jsonx::json& b) {
        const auto aa = addressOf(a), ba = addressOf(b);
        if (aa != ba) return aa < ba;
        return a.find("ch").toInt() < b.find("ch").toInt();
    });
    return rows;
}

std::string unitsTable(const std::vector<jsonx::json>& rows, WallClock::time_point now) {
    std::size_t addressWidth = 7, valueWidth = 5;
    for (const jsonx::json& r : rows) {
        addressWidth = std::max(addressWidth, r.find("address").toText().size());
        valueWidth = std::max(valueWidth, r.find("value_text").toText().size());
    }
    std::string text = pad("ch", 4) + pad("address", addressWidth + 2) + pad("kind", 8) + pad("value", valueWidth + 2) +
                       pad("signal", 10) + pad("lowest", 10) + pad("mean", 12) + pad("frames", 8) +
                       pad("first seen", 18) + pad("last seen", 12) + "state\n";
    for (const jsonx::json& r : rows) {
        const std::string value = r.find("value_text").toText();
        text += pad(std::to_string(r.find("ch").toInt()), 4) + pad(r.find("address").toText(), addressWidth + 2) +
                pad(r.find("kind").toText(), 8) + pad(value.empty() ? "-" : value, valueWidth + 2) +
                pad(dbmText(r.find("rssi_dbm")), 10) + pad(dbmText(r.find("rssi_min_dbm")), 10) +
                pad(dbmText(r.find("rssi_mean_dbm")), 12) + pad(std::to_string(r.find("frames").toInt()), 8) +
                pad(localTime(r.find("first_seen").toText(), now), 18) + pad(ago(r.find("last_seen").toText(), now), 12) +
                (r.find("quiet").toBool() ? "quiet" : "heard") + "\n";
    }
    return text;
}

int runUnits(Session& session, const UnitsOptions& options) {
    const GlobalOptions& g = session.options();
    if (session.installation().channels.empty())
        throw NoTcuError("no TCU found: is it plugged in? `varno ports` lists what the driver sees");
    // Every TCU, or the one chosen.
    const int only = g.tcu.by == TcuChoice::By::Only ? -1 : chooseChannel(g.tcu, session.installation(), Needs::Channel);
    const jsonx::json entries = heard(session, options, only);
    const WallClock::time_point now = WallClock::now();
    const std::vector<jsonx::json> rows = unitRows(entries, now, options.quietAfter);
    if (g.json) {
        jsonx::json list = jsonx::json::make(jsonx::json::Array);
        for (const jsonx::json& r : rows) list.append(r);
        writeLine(list.dump());
    } else if (rows.empty()) {
        writeLine(options.sinceStart ? "varnod has heard no radio unit since it started"
                                     : "no radio unit heard in " + std::to_string(options.listen.count()) + " s");
    } else {
        writeOut(unitsTable(rows, now));
    }
    return kSuccess;
}

}  // namespace cli
