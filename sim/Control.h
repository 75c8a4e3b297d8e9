// VarnoSim's control commands, one a line: plug TCUs in and out and work the
// fault switches of one, so that every fault the tests play can be played
// by hand. Each line gets one reply line, "ok ..." or "error: ...". The
// commands are one table: a new one is one entry in Control.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/Site.h"

namespace sim {

// What a command's action is given: the site, and for a command whose
// arguments start with N the TCU it names, then the arguments after N.
struct ControlCall {
    Site& site;
    const std::function<void(Simulator&, int)>& prepare;  // for TCUs it plugs in
    int number = -1;             // N; -1 when the command names no TCU
    Simulator* tcu = nullptr;    // site.tcu(number), or nullptr
    std::vector<std::string> words;  // the words its arguments name, in order; an absent [OPTIONAL] is left out
    std::string text;                // a final TEXT or HEX: the rest of the line
};

struct ControlCommand {
    std::string name;
    // The arguments as help shows them. N: a TCU's number (checked before
    // the action runs); TEXT or HEX, last: the rest of the line, not empty; [WORD]:
    // a word that may be left out; any other: one word that must be there.
    std::string arguments;
    std::string help;
    // Carries the command out; throws std::invalid_argument for a bad value.
    // Returns the reply, or "" for "ok" and the TCU's state.
    std::function<std::string(ControlCall&)> action;
};

class Control {
public:
    // prepare is called for every TCU that "add" plugs in, before its entry
    // appears (to give it the settings the program's options give).
    explicit Control(Site& site, std::function<void(Simulator&, int number)> prepare = {});

    // Carries out one command line; never throws. An empty line or one that
    // begins with "#" is "" (no reply).
    std::string execute(const std::string& line);

    // Every command, in the order help lists them.
    static const std::vector<ControlCommand>& commands();
    // The command list, as printed by "help" and by VarnoSim -h.
    static const std::string& help();

private:
    Site& site_;
    std::function<void(Simulator&, int)> prepare_;
};

}  // namespace sim
