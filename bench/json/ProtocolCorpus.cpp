/*
 * Builds a fixed set of JSON message texts from loop indices alone, with no clock and no random
 * source, so that measurements on them can be compared between runs. build() assembles each
 * message as a json tree, its add helper dumps the finished tree to text, and the text lengths are
 * summed at the end. protocolCorpus() hands out the one shared result.
 */
#include "ProtocolCorpus.h"

#include "common/EventId.h"
#include "json/jsonx.h"

#include <cstdio>

namespace bench {

namespace {

using jsonx::json;

std::string sceneryLine(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d-%02X-%02d.%02d-000.000.%03d.255-%03d", i % 24, (i * 7) % 60,
                  (i * 13) % 128, 1 + i % 28, 1 + i % 12, i % 16, (i * 37) % 256);
    return buf;
}

// Uses the formulas of sceneryLine, but keeps the fields as numbers: i = 5 gives hour 5, minute
// 35, days 65 and br 185.
json sceneryEntry(int i) {
    json e;
    e.member("hour") = i % 24;
    e.member("minute") = (i * 7) % 60;
    e.member("days") = (i * 13) % 128;
    e.member("dom") = 1 + i % 28;
    e.member("month") = 1 + i % 12;
    e.member("grNo") = i % 16;
    e.member("br") = (i * 37) % 256;
    return e;
}

Corpus build() {
    Corpus c;
    const std::string eventId = common::kEventIdText;
    const auto add = [&c](const json& v) { c.texts.push_back(v.dump()); };

    json channels;
    channels.member("id") = eventId;
    channels.member("info").member("event") = "channels";
    for (int ch = 0; ch < 2; ++ch) {
        json port;
        port.member("port") = "ttyUSB" + std::to_string(ch);
        port.member("desc") = "CP2102 USB to UART Bridge Controller";
        channels.member("info").member("data").append(port);
    }
    add(channels);

    for (int i = 0; i < 100; ++i) {
        json cmd;
        cmd.member("cmd") = i % 2 ? "getRTC" : "getMaxBr";
        cmd.member("id") = std::to_string(i);
        cmd.member("ch") = i % 2;
        add(cmd);

        json rtc;
        rtc.member("ch") = i % 2;
        rtc.member("id") = std::to_string(i);
        // r refers into rtc, so the fields have to be filled in before add() dumps rtc.
        json& r = rtc.member("result");
        r.member("day") = 1 + i % 28;
        r.member("month") = 1 + i % 12;
        r.member("year") = 2024;
        r.member("dow") = i % 7;
        r.member("hour") = i % 24;
        r.member("minute") = i % 60;
        r.member("second") = (i * 7) % 60;
        add(rtc);

        json groups;
        groups.member("ch") = 0;
        groups.member("id") = std::to_string(i);
        for (int g = 0; g < 16; ++g) groups.member("result").append(json((g * 17 + i) % 101));
        add(groups);

        json progress;
        progress.member("ch") = 0;
        progress.member("id") = std::to_string(i);
        progress.member("progress") = i;
        // The product and the remainder are taken before the sum: i = 99 gives 1000 + 57123 =
        // 58123.
        progress.member("tm") = std::uint64_t(1000 + i * 577 % 59000);
        add(progress);
    }

    for (int i = 0; i < 300; ++i) {
        json monitor;
        monitor.member("ch") = i % 2;
        monitor.member("id") = eventId;
        monitor.member("monitor") = (i % 3 == 0 ? "TX " : "RX ") + std::to_string(i % 2) + ": " + sceneryLine(i);
        monitor.member("tm") = std::uint64_t(i * 197 % 60000);
        add(monitor);
    }

    json download;
    download.member("ch") = 0;
    download.member("id") = "scenery-1";
    for (int i = 0; i < 1000; ++i) download.member("result").append(sceneryEntry(i));
    add(download);

    json error;
    error.member("ch") = 1;
    error.member("id") = "42";
    // The quotes and the backslash make a writer escape and a reader unescape.
    error.member("exception") = "Timeout in data transfer \"SceneryUpload\" \\ step 4";
    error.member("tm") = std::uint64_t(59999);
    add(error);

    // Summed after the last add(), since throughput figures are computed from this total.
    for (const auto& t : c.texts) c.bytes += t.size();
    return c;
}

}  // namespace

const Corpus& protocolCorpus() {
    // Built on the first call; later calls return the same object, so references to it stay valid
    // until the program exits.
    static const Corpus corpus = build();
    return corpus;
}

}  // namespace bench
