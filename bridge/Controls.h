// The controls the bridge offers for each TCU on <tcu>/set/<name>, as a
// front end such as Home Assistant drives them: what a message there
// becomes as a driver command. The command then goes the way of any other.
#pragma once

#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "json/jsonx.h"

namespace bridge {

enum class ControlKind { Button, Number, Switch };

struct Control {
    std::string name;   // the topic level: "restart", "fixed_3"
    ControlKind kind;
    std::string title;  // what a front end calls it: "Group 3 fixed brightness"
};

// restart, reboot, set_clock (buttons); max_brightness, fixed_1 .. fixed_16
// (numbers, percent); debug (a switch).
const std::vector<Control>& controls();
const Control* findControl(const std::string& name);
// Their names for a message: "restart, reboot, ..., fixed_1 to fixed_16, debug".
std::string controlNames();

struct ControlCommand {
    std::string cmd;
    jsonx::json data;  // Undefined when the command takes none
};

// What payload on control name asks for: a button takes any payload; a
// number a whole number 0 to 100 ("55", "55.0"; "off" or "None" releases a
// fixed group); a switch "ON" or "OFF". set_clock sets the TCU to local, the
// PC's local time now. A text says why the payload cannot be taken.
std::variant<ControlCommand, std::string> controlCommand(const std::string& name, const std::string& payload,
                                                         const std::tm& local);

}  // namespace bridge
