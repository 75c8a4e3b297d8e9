/*
 * Builds the simulated TCUs and enters each port in the private sysfs tree under a ttyUSB name, in
 * order of creation.
 */
#include "bench/driver/Installation.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

Installation::Installation(int tcus) {
    for (int i = 0; i < tcus; ++i) {
        auto tcu = std::make_unique<sim::Simulator>();
        // A TCU that keeps the PC's time, so no clock correction runs.
        tcu->setClockOffset(std::chrono::seconds(0));
        sysfs_.addCp210x("ttyUSB" + std::to_string(i), tcu->portName());
        tcus_.push_back(std::move(tcu));
    }
}

sim::Simulator& Installation::onChannel(int ch) {
    std::vector<sim::Simulator*> byName;
    for (auto& tcu : tcus_)
        byName.push_back(tcu.get());
    // Names compare as text: one ending in /10 comes before one ending in /9, so TCUs made in the
    // order /9, /10 are channels 1 and 0.
    std::sort(byName.begin(), byName.end(),
              [](const sim::Simulator* a, const sim::Simulator* b) { return a->portName() < b->portName(); });
    return *byName.at(static_cast<std::size_t>(ch));
}

std::map<std::string, std::string> Installation::environment() const {
    return {{"VARNO_SYSFS_ROOT", sysfs_.root()}};
}

}  // namespace bench
