// Everything the simulated TCU stores, as a plain value.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sim/Clock.h"
#include "sim/Simulator.h"

namespace sim {

struct TcuState {
    TcuClock clock;
    char mode = 'D';                        // 'R' or 'D'
    std::array<int, 2> address{12, 34};     // network address
    std::array<int, 4> radio{1, 2, 3, 4};   // radio address
    int controlSetting = 0;                 // 0..999, listed with three digits
    std::array<int, 16> fixed;              // 0..255, -1: the group is not fixed ("AAA")
    int maxBrightness = 255;
    std::array<int, 16> watts{};            // program table: load per group, 0: none
    std::vector<SceneryEntry> scenery;
    bool debug = false;
    std::string lastBrightnessCommand;

    TcuState() { fixed.fill(-1); }
};

}  // namespace sim
