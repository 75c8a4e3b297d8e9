// A reader for udev rule files and a small model of how udev applies them
// to one device event, enough to check what the shipped rule does to the
// serial ports it is meant for and to every other device.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace packaging {

struct UdevItem {
    std::string key;   // ATTRS, ENV, GROUP, ...
    std::string attr;  // the part in braces: ATTRS{idVendor} gives idVendor
    std::string op;    // ==, !=, =, +=, -=, :=
    std::string value; // without its quotes
};

struct UdevRule {
    int line = 0;  // where the rule starts in the file, from 1
    std::vector<UdevItem> items;
};

// Parses a rule file: comments, blank lines and backslash-continued lines
// as udev reads them. Throws std::runtime_error naming the line for an item
// that is not KEY[{attr}]OP"value", items not separated by commas, an
// unknown key, an operator the key does not take, a GOTO without its LABEL.
std::vector<UdevRule> parseUdevRules(const std::string& text);

// One device event as the rules see it.
struct UdevDevice {
    std::string action = "add";
    std::string subsystem;
    std::string kernel;
    // Attributes of the device's ancestors, the nearest first (for ATTRS).
    std::vector<std::map<std::string, std::string>> parents;
    // The driver bound to each of those ancestors, in the same order (for
    // DRIVERS); missing or empty: none.
    std::vector<std::string> drivers;
    // The properties that IMPORT{builtin}="usb_id" and "path_id" add.
    std::map<std::string, std::string> usbId;
    std::map<std::string, std::string> pathId;
};

struct UdevResult {
    std::string group;
    std::string mode;
    std::vector<std::string> symlinks;
    std::map<std::string, std::string> env;
};

// Applies the rules in order to the event. ATTRS and DRIVERS of one rule
// must hold on one and the same ancestor, as udev has it. Keys the model
// does not know how to apply (RUN, PROGRAM, ...), ATTRS or DRIVERS with !=
// (which udev applies to each ancestor on its own, rarely what was meant)
// and substitutions other than $env{} throw std::runtime_error, so a rule
// is never judged wrongly.
UdevResult applyUdevRules(const std::vector<UdevRule>& rules, const UdevDevice& device);

}  // namespace packaging
