/*
 * Holds one fixed list of controls and turns a message on one of them into a driver command. The
 * list serves lookup, the names in error texts and the front end's announcements, while
 * controlCommand has its own branch for each name, so a new control needs both an entry and a
 * branch. Failures come back as the text alternative of the variant and nothing is sent from here.
 */
#include "bridge/Controls.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "protocol/TcuClock.h"

namespace bridge {

namespace {

constexpr int kGroups = 16;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A percentage as a front end writes it: "55" or "55.0", 0 to 100.
std::variant<int, std::string> percentOf(const std::string& payload) {
    const std::string text = trimmed(payload);
    const std::string why = "expected a whole number 0 to 100, not \"" + text.substr(0, 40) + "\"";
    // The character filter comes before strtod, which would also take "inf", "nan", hexadecimal or
    // "1e1".
    if (text.empty() || text.find_first_not_of("0123456789.+-") != std::string::npos) return why;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end test turns down text that strtod reads only in part, such as "5-5". "55.0" equals
    // its floor and becomes 55; "55.5" does not and is refused.
    if (errno != 0 || end != text.c_str() + text.size() || value != std::floor(value) || value < 0 || value > 100)
        return why;
    return static_cast<int>(value);
}

}  // namespace

const std::vector<Control>& controls() {
    // Built on the first call and never changed afterwards, so the pointers findControl returns
    // stay valid while the program runs.
    static const std::vector<Control> all = [] {
        std::vector<Control> list{
            {"restart", ControlKind::Button, "Restart"},
            {"reboot", ControlKind::Button, "Reboot"},
            {"set_clock", ControlKind::Button, "Set clock to this PC"},
            {"max_brightness", ControlKind::Number, "Maximum brightness"},
        };
        for (int g = 1; g <= kGroups; ++g)
            list.push_back({"fixed_" + std::to_string(g), ControlKind::Number,
                            "Group " + std::to_string(g) + " fixed brightness"});
        list.push_back({"debug", ControlKind::Switch, "Debug output"});
        return list;
    }();
    return all;
}

const Control* findControl(const std::string& name) {
    for (const Control& c : controls())
        if (c.name == name) return &c;
    return nullptr;
}

std::string controlNames() {
    std::string names;
    for (const Control& c : controls()) {
        // Groups 2 to 16 are left out because the entry for fixed_1 is written as the whole range.
        if (c.name.rfind("fixed_", 0) == 0 && c.name != "fixed_1") continue;
        if (!names.empty()) names += ", ";
        names += c.name == "fixed_1" ? "fixed_1 to fixed_" + std::to_string(kGroups) : c.name;
    }
    return names;
}

std::variant<ControlCommand, std::string> controlCommand(const std::string& name, const std::string& payload,
                                                         const std::tm& local) {
    if (name == "restart") return ControlCommand{"restart", {}};
    if (name == "reboot") return ControlCommand{"reboot", {}};
    if (name == "set_clock") return ControlCommand{"setRTC", protocol::setClockData(local)};
    if (name == "debug") {
        const std::string text = trimmed(payload);
        if (text == "ON" || text == "on") return ControlCommand{"debugOn", {}};
        if (text == "OFF" || text == "off") return ControlCommand{"debugOff", {}};
        return "expected ON or OFF, not \"" + text.substr(0, 40) + "\"";
    }
    if (name == "max_brightness") {
        const auto percent = percentOf(payload);
        if (const auto* why = std::get_if<std::string>(&percent)) return *why;
        return ControlCommand{"setMaxBr", jsonx::json(std::get<int>(percent))};
    }
    if (name.rfind("fixed_", 0) == 0) {
        // The lookup comes before stoi: "fixed_x" and "fixed_17" are not in the list and end here,
        // so stoi sees only 1 to 16. For "fixed_3", substr(6) is "3".
        const Control* control = findControl(name);
        if (!control) return "no control \"" + name + "\": the controls are " + controlNames();
        const int group = std::stoi(name.substr(6));
        jsonx::json data = jsonx::json::make(jsonx::json::Object);
        data.member("grNo") = group;
        const std::string text = trimmed(payload);
        if (text == "off" || text == "OFF" || text == "None") {
            // -1 stands for a released group, outside the 0 to 100 that percentOf can return.
            data.member("br") = -1;
            return ControlCommand{"setFixed", data};
        }
        const auto percent = percentOf(payload);
        if (const auto* why = std::get_if<std::string>(&percent)) return *why + " (or off to release the group)";
        data.member("br") = std::get<int>(percent);
        return ControlCommand{"setFixed", data};
    }
    return "no control \"" + name + "\": the controls are " + controlNames();
}

}  // namespace bridge
