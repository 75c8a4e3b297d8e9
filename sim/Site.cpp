/*
 * Keeps a list of simulated TCUs in step with a fake sysfs tree, so that each tty entry leads to
 * its simulator's current pty. A TCU's number is its index in the list, and slots are never
 * removed, so numbers stay valid. The public lookups go through slot(), which does the range
 * check.
 */
#include "sim/Site.h"

#include <cstdio>
#include <stdexcept>

namespace sim {

int Site::add(const std::string& serial) {
    const int number = size();
    Slot s;
    s.tcu = std::make_unique<Simulator>();
    s.tty = "ttyUSB" + std::to_string(number);
    if (serial.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "SIM%04d", number);
        s.serial = text;
    } else {
        s.serial = serial;
    }
    // Runs before the slot is stored, so an exception here leaves the list as it was.
    tree_.addCp210x(s.tty, s.tcu->portName(), s.serial);
    slots_.push_back(std::move(s));
    return number;
}

const Site::Slot& Site::slot(int number) const {
    if (number < 0 || number >= size()) throw std::out_of_range("Site: no TCU " + std::to_string(number));
    return slots_[static_cast<std::size_t>(number)];
}

Simulator& Site::tcu(int number) { return *slot(number).tcu; }
const Simulator& Site::tcu(int number) const { return *slot(number).tcu; }
std::string Site::ttyName(int number) const { return slot(number).tty; }
std::string Site::serial(int number) const { return slot(number).serial; }

bool Site::plugged(int number) const {
    const Slot& s = slot(number);
    return !s.tcu->unplugged() && tree_.contains(s.tty);
}

void Site::unplug(int number) {
    Slot& s = slot(number);
    // As the kernel does it: the tty hangs up first, then its device goes.
    s.tcu->unplug();
    tree_.remove(s.tty);
}

void Site::plug(int number) { plug(number, slot(number).serial); }

void Site::plug(int number, const std::string& serial) {
    Slot& s = slot(number);
    // Needs both a live pty and an entry; if either is missing, the steps below run.
    if (plugged(number)) return;
    tree_.remove(s.tty);
    if (s.tcu->unplugged()) s.tcu->plugIn();
    s.serial = serial;
    // portName() is read after plugIn(), which changes it.
    tree_.addCp210x(s.tty, s.tcu->portName(), s.serial);
}

}  // namespace sim
