// The scenery tables the transfer benchmarks send, and the upload command
// that carries one: valid entries that differ from run to run, so that each
// run's result is its own.
#pragma once

#include <string>
#include <vector>

#include "harness/SceneryJson.h"
#include "json/jsonx.h"
#include "sim/Simulator.h"

namespace bench {

inline std::vector<sim::SceneryEntry> sceneryTable(int entries, int run) {
    std::vector<sim::SceneryEntry> t;
    for (int i = 0; i < entries; ++i) {
        sim::SceneryEntry e;
        e.hour = i / 60 % 24;
        e.minute = i % 60;
        e.days = (i + run) % 256;
        e.dom = i % 31 + 1;
        e.month = i % 12 + 1;
        e.grNo = i % 16 + 1;
        e.br = (i * 7 + run) % 256;
        t.push_back(e);
    }
    return t;
}

inline std::string sceneryUploadCommand(const std::vector<sim::SceneryEntry>& entries, const std::string& id,
                                        int channel = 0) {
    jsonx::json command = jsonx::json::make(jsonx::json::Object);
    command.member("cmd") = "SceneryUpload";
    command.member("id") = id;
    command.member("ch") = channel;
    command.member("data") = harness::sceneryJson(entries);
    return command.dump();
}

}  // namespace bench
