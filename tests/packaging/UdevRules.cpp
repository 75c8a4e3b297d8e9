/*
 * Parses udev rules text strictly and works out what the rules would give a described device,
 * without asking udev. Parsing joins continued lines, splits each rule into items, checks every
 * item against a table of keys, and last checks that each GOTO has its label. Applying walks the
 * rules in order with one result, whose environment later rules match on and substitute from. Both
 * halves report trouble by throwing std::runtime_error with the rule's line number, including for
 * keys and substitutions the model does not cover.
 */
#include "UdevRules.h"

#include <fnmatch.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace packaging {

namespace {

// Bits, so that a key usable both ways holds Match | Assign.
enum Use { Match = 1, Assign = 2 };

struct KeyInfo {
    int uses;
    bool attr;  // takes {attr}
};

// The keys of udev(7), with whether they match, assign or both, and
// whether they take an attribute in braces.
const std::map<std::string, KeyInfo>& keys() {
    static const std::map<std::string, KeyInfo> table{
        {"ACTION", {Match, false}},        {"DEVPATH", {Match, false}},    {"KERNEL", {Match, false}},
        {"KERNELS", {Match, false}},       {"SUBSYSTEM", {Match, false}},  {"SUBSYSTEMS", {Match, false}},
        {"DRIVER", {Match, false}},        {"DRIVERS", {Match, false}},    {"ATTRS", {Match, true}},
        {"TAGS", {Match, false}},          {"TEST", {Match, true}},        {"PROGRAM", {Match, false}},
        {"RESULT", {Match, false}},        {"CONST", {Match, true}},       {"NAME", {Match | Assign, false}},
        {"SYMLINK", {Match | Assign, false}}, {"ATTR", {Match | Assign, true}}, {"SYSCTL", {Match | Assign, true}},
        {"ENV", {Match | Assign, true}},   {"TAG", {Match | Assign, false}}, {"OWNER", {Assign, false}},
        {"GROUP", {Assign, false}},        {"MODE", {Assign, false}},      {"SECLABEL", {Assign, true}},
        {"RUN", {Assign, true}},           {"LABEL", {Assign, false}},     {"GOTO", {Assign, false}},
        {"IMPORT", {Assign, true}},         {"OPTIONS", {Assign, false}},
    };
    return table;
}

// Marked noreturn because callers go on as if the check had passed, as checkItem does when it uses
// the table entry it looked up.
[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Checks one item by itself: known key, braces present exactly when the table asks for them, and
// an operator that suits the key. Every operator other than == and != counts as assigning.
void checkItem(int line, const UdevItem& item) {
    const auto found = keys().find(item.key);
    if (found == keys().end()) fail(line, "unknown key " + item.key);
    const KeyInfo info = found->second;
    // Fails when need and presence differ: ENV without braces, or KERNEL with an attribute.
    if (info.attr != !item.attr.empty())
        fail(line, item.key + (info.attr ? " needs {attribute}" : " takes no {attribute}"));
    const bool matching = item.op == "==" || item.op == "!=";
    if (matching && !(info.uses & Match)) fail(line, item.key + " does not match, it only assigns");
    if (!matching && !(info.uses & Assign)) fail(line, item.key + " does not assign, it only matches");
    if ((item.key == "LABEL" || item.key == "GOTO") && item.op != "=") fail(line, item.key + " takes =");
    if ((item.key == "GROUP" || item.key == "MODE" || item.key == "OWNER") && item.op != "=" && item.op != ":=")
        fail(line, item.key + " takes = or :=");
}

UdevRule parseRule(int line, const std::string& text) {
    // An escaped quote does not end the value, and the backslash stays in the stored text.
    static const std::regex item(R"(^\s*([A-Z_]+)(\{([^}]*)\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)\"\s*)");
    UdevRule rule;
    rule.line = line;
    std::string rest = text;
    for (;;) {
        std::smatch m;
        // The pattern is anchored, so it must match at the start of what is left; text before an
        // item is an error and is not skipped.
        if (!std::regex_search(rest, m, item)) fail(line, "not KEY{attr}OP\"value\": " + rest);
        UdevItem parsed{m[1].str(), m[3].str(), m[4].str(), m[5].str()};
        // Once parsed, KERNEL{} and KERNEL look the same to checkItem, as both have an empty
        // attribute, so empty braces are caught here.
        if (m[2].matched && parsed.attr.empty()) fail(line, parsed.key + " has empty braces");
        checkItem(line, parsed);
        rule.items.push_back(parsed);
        rest = m.suffix().str();
        // An item is followed by the end of the rule or by a comma and another item.
        // KERNEL=="ttyUSB*", MODE="0660" takes two rounds; a comma after the second item would
        // fail below.
        if (rest.find_first_not_of(" \t") == std::string::npos) break;
        const std::size_t comma = rest.find_first_not_of(" \t");
        if (rest[comma] != ',') fail(line, "items not separated by a comma: " + rest);
        rest = rest.substr(comma + 1);
        if (rest.find_first_not_of(" \t") == std::string::npos) fail(line, "a comma ends the rule");
    }
    return rule;
}

// Tries the alternatives between bars in turn: ttyACM0 against ttyUSB*|ttyACM* fails the first and
// matches the second. With no flags given to fnmatch, * also matches a slash.
bool matchesPattern(const std::string& value, const std::string& pattern) {
    std::stringstream alternatives(pattern);
    std::string one;
    while (std::getline(alternatives, one, '|'))
        if (::fnmatch(one.c_str(), value.c_str(), 0) == 0) return true;
    // An empty pattern yields no alternative in the loop, so its one match, the empty value, is
    // decided here.
    return pattern.empty() && value.empty();
}

// Expands $env{NAME} from the environment gathered so far, and $$ and %% to a single sign. An
// unset name expands to nothing; other substitutions throw.
std::string substitute(int line, const std::string& value, const std::map<std::string, std::string>& env) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '$' && value[i] != '%') {
            out += value[i];
            continue;
        }
        if (value.compare(i, 5, "$env{") == 0) {
            const std::size_t close = value.find('}', i);
            if (close == std::string::npos) fail(line, "unclosed $env{");
            const auto found = env.find(value.substr(i + 5, close - i - 5));
            if (found != env.end()) out += found->second;
            // The loop's own increment then steps past the brace. For $env{AB} at 0 the brace is
            // at 7, and the name is the 7 - 0 - 5 = 2 characters from 5.
            i = close;
        } else if (value.compare(i, 2, "$$") == 0 || value.compare(i, 2, "%%") == 0) {
            out += value[i];
            ++i;
        } else {
            fail(line, "substitution not modelled: " + value.substr(i));
        }
    }
    return out;
}

}  // namespace

std::vector<UdevRule> parseUdevRules(const std::string& text) {
    std::vector<UdevRule> rules;
    std::istringstream in(text);
    std::string physical;
    std::string logical;
    int number = 0;
    int start = 0;
    while (std::getline(in, physical)) {
        ++number;
        // A continued rule is reported under its first physical line.
        if (logical.empty()) start = number;
        if (!physical.empty() && physical.back() == '\\') {
            physical.pop_back();
            logical += physical;
            continue;
        }
        logical += physical;
        const std::size_t first = logical.find_first_not_of(" \t");
        if (first != std::string::npos && logical[first] != '#') rules.push_back(parseRule(start, logical));
        logical.clear();
    }
    // Text is left over only when the last line ended in a backslash.
    if (!logical.empty()) fail(start, "the file ends in a continued line");

    // Labels are collected from all rules first, because a GOTO normally names a label further
    // down.
    std::set<std::string> labels;
    for (const UdevRule& rule : rules)
        for (const UdevItem& item : rule.items)
            if (item.key == "LABEL") labels.insert(item.value);
    for (const UdevRule& rule : rules)
        for (const UdevItem& item : rule.items)
            if (item.key == "GOTO" && !labels.count(item.value)) fail(rule.line, "GOTO without LABEL " + item.value);
    return rules;
}

UdevResult applyUdevRules(const std::vector<UdevRule>& rules, const UdevDevice& device) {
    UdevResult result;
    std::string skipTo;  // a GOTO's label while its jump is on
    for (const UdevRule& rule : rules) {
        const int line = rule.line;
        // During a jump rules are passed over unread, up to the one with the label. That rule is
        // then evaluated like any other, with its own matches and assignments.
        if (!skipTo.empty()) {
            const bool here = std::any_of(rule.items.begin(), rule.items.end(), [&](const UdevItem& i) {
                return i.key == "LABEL" && i.value == skipTo;
            });
            if (!here) continue;
            skipTo.clear();
        }
        // Matches: ATTRS and DRIVERS items must all hold on one and the
        // same ancestor.
        bool holds = true;
        std::vector<const UdevItem*> attrs;
        std::vector<const UdevItem*> drivers;
        // The loop does not stop at the first failed match, so an unmodelled match throws even
        // when the rule would not apply anyway.
        for (const UdevItem& item : rule.items) {
            if (item.op != "==" && item.op != "!=") continue;
            const bool equal = item.op == "==";
            if (item.key == "ACTION") {
                holds &= matchesPattern(device.action, item.value) == equal;
            } else if (item.key == "SUBSYSTEM") {
                holds &= matchesPattern(device.subsystem, item.value) == equal;
            } else if (item.key == "KERNEL") {
                holds &= matchesPattern(device.kernel, item.value) == equal;
            } else if (item.key == "ENV") {
                // An unset variable counts as empty, so ENV{X}!="?*" holds when X was never set.
                // Matches run before this rule's assignments and see only what earlier rules set.
                const auto found = result.env.find(item.attr);
                holds &= matchesPattern(found == result.env.end() ? "" : found->second, item.value) == equal;
            } else if (item.key == "ATTRS" || item.key == "DRIVERS") {
                if (!equal) fail(line, item.key + " with != is applied to each ancestor on its own");
                (item.key == "ATTRS" ? attrs : drivers).push_back(&item);
            } else {
                fail(line, "matching on " + item.key + " is not modelled");
            }
        }
        if (!attrs.empty() || !drivers.empty()) {
            // One parent with a=1 and another with b=2 do not satisfy ATTRS{a}=="1",
            // ATTRS{b}=="2"; a single parent needs both.
            bool someAncestor = false;
            for (std::size_t i = 0; i < device.parents.size() && !someAncestor; ++i) {
                const auto& parent = device.parents[i];
                // Drivers pair with parents by index; a missing or empty entry means no driver,
                // which no DRIVERS item matches.
                const std::string driver = i < device.drivers.size() ? device.drivers[i] : std::string();
                someAncestor = std::all_of(attrs.begin(), attrs.end(), [&](const UdevItem* item) {
                    const auto found = parent.find(item->attr);
                    return found != parent.end() && matchesPattern(found->second, item->value);
                }) && std::all_of(drivers.begin(), drivers.end(), [&](const UdevItem* item) {
                    return !driver.empty() && matchesPattern(driver, item->value);
                });
            }
            holds &= someAncestor;
        }
        // Assignments are looked at only once the rule holds, so an unmodelled one throws only for
        // a device the rule applies to.
        if (!holds) continue;
        for (const UdevItem& item : rule.items) {
            if (item.op == "==" || item.op == "!=") continue;
            if (item.key == "LABEL") continue;
            if (item.key == "GOTO") {
                // The jump starts with the next rule; the remaining assignments of this one are
                // still carried out.
                skipTo = item.value;
            } else if (item.key == "GROUP") {
                result.group = item.value;
            } else if (item.key == "MODE") {
                result.mode = item.value;
            } else if (item.key == "ENV") {
                // Items run from left to right, so a later item of the same rule can already
                // substitute this value.
                result.env[item.attr] = substitute(line, item.value, result.env);
            } else if (item.key == "IMPORT") {
                if (item.attr != "builtin" || (item.value != "usb_id" && item.value != "path_id"))
                    fail(line, "IMPORT{" + item.attr + "}=\"" + item.value + "\" is not modelled");
                // The properties a udev builtin would find are supplied by the device description,
                // and they replace values of the same name.
                for (const auto& [name, value] : item.value == "usb_id" ? device.usbId : device.pathId)
                    result.env[name] = value;
            } else if (item.key == "SYMLINK") {
                // A plain = starts the list over, while += keeps the links of earlier rules.
                if (item.op == "=") result.symlinks.clear();
                if (item.op == "-=") fail(line, "SYMLINK-= is not modelled");
                result.symlinks.push_back(substitute(line, item.value, result.env));
            } else {
                fail(line, "assigning " + item.key + " is not modelled");
            }
        }
    }
    return result;
}

}  // namespace packaging
