// The options that every subcommand of varno shares.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace cli {

// How the TCU is chosen: at most one of --ch, --tcu, --serial, --port.
struct TcuChoice {
    enum class By { Only, Channel, Address, Serial, Port };
    By by = By::Only;              // Only: the one TCU there is
    int channel = -1;              // --ch N
    std::array<int, 4> address{};  // --tcu 01-02-03-04, the radio address
    std::string text;              // --serial or --port as given

    // The option as the user wrote it, for messages: "--tcu 01-02-03-04".
    std::string spelled() const;
};

struct GlobalOptions {
    TcuChoice tcu;
    bool json = false;         // --json: the result as one line of JSON
    bool quiet = false;        // --quiet: no progress, no confirmations
    std::string driver;        // --driver PATH; empty: VarnoTCU found as VarnoPad finds it
    std::string hub;           // --hub PATH: varnod's socket; empty: varnod's when one runs
    bool noHub = false;        // --no-hub: a driver of its own even when varnod runs
};

}  // namespace cli
