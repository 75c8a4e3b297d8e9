// Simulated TCUs plugged into one throw-away sysfs tree, as on a
// commissioning site: each can be unplugged (its pty closed, its entry
// removed), plugged back (a new pty, an entry with its USB serial number)
// and new ones plugged in at any time. Used from one thread; the simulators
// themselves may be used from any.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"

namespace sim {

class Site {
public:
    Site() = default;
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    // Plugs in a new TCU as tty "ttyUSB<number>" with the USB serial number
    // serial (empty: "SIM" and four digits of its number); returns its number.
    int add(const std::string& serial = {});
    int size() const { return static_cast<int>(slots_.size()); }
    // std::out_of_range for a number that was never added.
    Simulator& tcu(int number);
    const Simulator& tcu(int number) const;
    std::string ttyName(int number) const;
    std::string serial(int number) const;
    bool plugged(int number) const;

    // The cable pulled: the pty hangs up, then the sysfs entry goes. Does
    // nothing to a TCU that is unplugged already.
    void unplug(int number);
    // Plugged back with its serial number (or with another one, which
    // stays its number from then on): a new pty, then the entry. A TCU that
    // only hung up (Simulator::hangUp) gets its entry renewed. Does nothing
    // to a TCU that is plugged in.
    void plug(int number);
    void plug(int number, const std::string& serial);

    // VARNO_SYSFS_ROOT for a driver that is to find these TCUs.
    const std::string& root() const { return tree_.root(); }
    std::map<std::string, std::string> environment() const { return {{"VARNO_SYSFS_ROOT", root()}}; }
    FakeSysfs& tree() { return tree_; }

private:
    struct Slot {
        std::unique_ptr<Simulator> tcu;
        std::string tty;
        std::string serial;
    };
    const Slot& slot(int number) const;
    Slot& slot(int number) { return const_cast<Slot&>(static_cast<const Site&>(*this).slot(number)); }

    FakeSysfs tree_;
    std::vector<Slot> slots_;
};

}  // namespace sim
