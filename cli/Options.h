// The options that every subcommand of varno shares.
#pragma once

#include <optional>
#include <string>

namespace cli {

struct GlobalOptions {
    std::optional<int> ch;     // --ch N; without it, the only TCU
    bool json = false;         // --json: the result as one line of JSON
    bool quiet = false;        // --quiet: no progress, no confirmations
    std::string driver;        // --driver PATH; empty: VarnoTCU found as VarnoPad finds it
};

}  // namespace cli
