// VarnoSim's control commands, one a line: plug TCUs in and out and work the
// fault switches of one, so that every fault the tests play can be played
// by hand. Each line gets one reply line, "ok ..." or "error: ...".
#pragma once

#include <functional>
#include <string>

#include "sim/Site.h"

namespace sim {

class Control {
public:
    // prepare is called for every TCU that "add" plugs in, before its entry
    // appears (to give it the settings the program's options give).
    explicit Control(Site& site, std::function<void(Simulator&, int number)> prepare = {});

    // Carries out one command line; never throws. An empty line or one that
    // begins with "#" is "" (no reply).
    std::string execute(const std::string& line);

    // The command list, as printed by "help" and by VarnoSim -h.
    static const char* help();

private:
    Site& site_;
    std::function<void(Simulator&, int)> prepare_;
};

}  // namespace sim
