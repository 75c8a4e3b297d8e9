// A number of simulated TCUs, each on its own pseudo-terminal, listed in a
// private sysfs tree as CP210x ports so that a driver started with
// environment() finds exactly these.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"

namespace bench {

class Installation {
public:
    explicit Installation(int tcus);

    sim::Simulator& tcu(int i) { return *tcus_.at(static_cast<std::size_t>(i)); }
    // The TCU behind the driver's channel ch: the driver numbers the ports
    // in the byte order of their names, which need not be the order above.
    sim::Simulator& onChannel(int ch);
    int size() const { return static_cast<int>(tcus_.size()); }
    // The environment entries that point a driver at this installation.
    std::map<std::string, std::string> environment() const;

private:
    sim::FakeSysfs sysfs_;
    std::vector<std::unique_ptr<sim::Simulator>> tcus_;
};

}  // namespace bench
