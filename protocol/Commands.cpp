/*
 * Describes each command of the protocol as data: its parameters with their limits, its result and
 * progress in words, and a sample exchange. Small builders make the Parameter trees, onTcu adds a
 * second, narrower range to one, and buildTable hangs the trees on Command records. The table is
 * built on the first call of commands() and then stays unchanged; the lookups hand out pointers
 * and references into it. Limits are only stated here, so reading and checking a host's input is
 * left to those who use the table.
 */
#include "protocol/Commands.h"

#include <stdexcept>
#include <utility>

namespace protocol {

namespace {

// An optional integer is marked to count as 0 when absent, so a low bound above 0 makes it needed
// after all. kNoLow or kNoHigh leaves that side open.
Parameter integer(std::string name, bool required, std::int64_t low, std::int64_t high, std::string meaning) {
    Parameter p;
    p.name = std::move(name);
    p.type = Type::Integer;
    p.required = required;
    p.absentIsZero = !required;
    p.low = low;
    p.high = high;
    p.meaning = std::move(meaning);
    return p;
}

// p, with the narrower range a TCU makes sense of.
Parameter onTcu(Parameter p, std::int64_t low, std::int64_t high) {
    // Set beside low and high, not in place of them: 150 for setMaxBr lies within its first range,
    // 0 and up, yet outside the TCU's 0 to 100.
    p.tcuLow = low;
    p.tcuHigh = high;
    return p;
}

// The name stays empty where no key leads to the object: as the whole "data" of a command, or as
// the element of an array. It is always marked required; array() takes that mark off again for its
// elements.
Parameter object(std::string name, std::vector<Parameter> members, std::string meaning) {
    Parameter p;
    p.name = std::move(name);
    p.type = Type::Object;
    p.required = true;
    p.members = std::move(members);
    p.meaning = std::move(meaning);
    return p;
}

// One description in items serves for all elements. Equal sizes fix the length, as 4 and 4 do for
// the address in setBR.
Parameter array(std::string name, std::size_t minSize, std::size_t maxSize, Parameter element, std::string meaning) {
    Parameter p;
    p.name = std::move(name);
    p.type = Type::Array;
    p.required = true;
    p.minSize = minSize;
    p.maxSize = maxSize;
    // An element is there by its position: it is never missing, only wrong.
    element.required = false;
    // integer() sets this on an optional value such as an address byte of setBR, so it has to be
    // cleared here, just as object() leaves required set on a scenery entry.
    element.absentIsZero = false;
    p.items.push_back(std::move(element));
    p.meaning = std::move(meaning);
    return p;
}

// The clock fields of setRTC: absent ones count as 0, so "year" must be there.
Parameter clockData() {
    // An absent day, month or dow becomes 0, which its first range admits but the TCU's range does
    // not. The year ends at 2099 because only two digits are kept: 2100 would be sent as 00, the
    // same as 2000.
    return object("", {
        onTcu(integer("day", false, 0, kNoHigh, "day of the month"), 1, 31),
        onTcu(integer("month", false, 0, kNoHigh, "month"), 1, 12),
        onTcu(integer("year", false, 2000, kNoHigh, "year with four digits; the TCU keeps the last two"), 2000, 2099),
        onTcu(integer("dow", false, 0, kNoHigh, "day of the week, 1 Monday to 7 Sunday"), 1, 7),
        onTcu(integer("hour", false, 0, kNoHigh, "hour"), 0, 23),
        onTcu(integer("min", false, 0, kNoHigh, "minute"), 0, 59),
        onTcu(integer("sec", false, 0, kNoHigh, "second"), 0, 59),
    }, "the local time to set; each field is sent with at least two digits");
}

// A scenery entry: each field within the width of its field in the TCU's
// scenery line; absent fields count as 0.
Parameter sceneryEntry() {
    // These are limits of width and not of sense, so an hour of 45 is within them. There is no
    // onTcu range here to mark such a value.
    return object("", {
        integer("hour", false, 0, 99, "hour of the switching time"),
        integer("minute", false, 0, 99, "minute of the switching time"),
        integer("days", false, 0, 255, "day selection byte, a bit per day as the TCU has them"),
        integer("dom", false, 0, 99, "day of the month"),
        integer("month", false, 0, 99, "month"),
        integer("grNo", false, 0, 999, "luminaire group"),
        integer("br", false, 0, 255, "brightness on the TCU's 0-255 scale, not converted"),
    }, "one timed switching entry");
}

// br has no hard limit on either side because every number has a meaning: 150 gives full
// brightness and -7 releases the group. The TCU range keeps -1 as the one usual value for a
// release.
Parameter fixedData() {
    return object("", {
        integer("grNo", true, 1, 16, "luminaire group"),
        onTcu(integer("br", true, kNoLow, kNoHigh,
                      "brightness in percent (100 and more give the full 255); negative: the group is no longer fixed"),
              -1, 100),
    }, "the group and its fixed brightness");
}

// The name is empty because "data" is the number itself. For example 80 becomes 204 and 100
// becomes 255; 150 gives 382.5, rounded to 383, which no longer fits a byte.
Parameter maxBrightnessData() {
    return onTcu(integer("", true, 0, kNoHigh,
                         "maximum brightness in percent; the TCU value is percent x 2.55, rounded, and is not capped "
                         "(150 sends 383)"),
                 0, 100);
}

// The byte is made optional only because array() sets its own marks on an element; the fixed
// length of four is what demands all the bytes.
Parameter addressedBrightnessData() {
    Parameter byte = integer("", false, 0, 255, "one byte of the address");
    return object("", {
        array("ip", 4, 4, byte, "the luminaire's address, four bytes"),
        integer("br", true, 0, 255, "brightness on the TCU's 0-255 scale, not converted"),
    }, "the luminaire and its brightness");
}

// Filled in by hand because no builder makes a scalar. The text form goes out unchanged, so a host
// must send "042" as text: the number 42 would arrive without its leading zero. Control characters
// are ruled out here since a JSON escape can carry one past a framer that drops only raw control
// bytes.
Parameter controlSettingData() {
    Parameter p;
    p.type = Type::Scalar;
    p.required = true;
    p.minSize = 1;
    p.characters = Characters::NoControl;
    p.meaning = "the control setting; its text form is sent to the TCU as it is";
    return p;
}

// 65535 is FFFF, the largest load that four hexadecimal digits hold. 70000 passes the first range
// but needs five digits, 11170.
Parameter programData() {
    return object("", {
        onTcu(integer("grNo", true, 1, kNoHigh, "luminaire group"), 1, 16),
        onTcu(integer("watt", true, 0, kNoHigh, "load in watts, sent in hexadecimal with at least four digits"), 0, 65535),
    }, "one program table entry");
}

// With no largest count, the length of the table is bounded only by the size of the whole command,
// kMaxCommandBytes.
Parameter sceneryData() {
    Parameter p = array("", 0, kNoMaxSize, sceneryEntry(),
                        "the whole scenery table, in order; an empty array clears it. Every entry is checked before "
                        "anything is sent");
    return p;
}

// What is not set here keeps the defaults of Command: a connection is needed, there is no "data",
// and the driver goes on.
Command make(const char* family, const char* name, const char* summary) {
    Command c;
    c.family = family;
    c.name = name;
    c.summary = summary;
    return c;
}

// The family names are shared constants so that the commands of one group carry exactly the same
// text.
const char* const kIdentity = "Identity and clock";
const char* const kBrightness = "Brightness";
const char* const kProgram = "Program table";
const char* const kScenery = "Scenery";
const char* const kRestart = "Restart, reboot and quit";

// One Command variable is used for all entries, so each must begin by assigning make(): that wipes
// the data, notes and flags of the entry before. Without it getCS would inherit the "data" of
// setRTC. The order of the push_back calls is the order of the reference.
std::vector<Command> buildTable() {
    std::vector<Command> t;
    Command c;

    c = make(kIdentity, "getIP", "Reads the TCU's two-byte network address.");
    c.result = "array of 2 integers 0-255: the network address";
    c.progress = "100 when the address is read";
    c.example = R"({"cmd":"getIP","id":"1","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"1","result":[12,34]})";
    t.push_back(c);

    c = make(kIdentity, "getMAC", "Reads the TCU's four-byte radio address.");
    c.result = "array of 4 integers 0-99: the radio address, as the TCU writes it (01-02-03-04)";
    c.progress = "100 when the address is read";
    c.example = R"({"cmd":"getMAC","id":"2","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"2","result":[1,2,3,4]})";
    t.push_back(c);

    c = make(kIdentity, "getMode", "Reads the TCU's operating mode.");
    c.needsConnection = false;
    c.result = "boolean: true in mode R, false in mode D; absent when the TCU named no mode";
    c.progress = "1, 50, 75 for each mode line, 100";
    c.example = R"({"cmd":"getMode","id":"3","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"3","result":false})";
    t.push_back(c);

    c = make(kIdentity, "getRTC", "Reads the TCU's real-time clock.");
    // The year comes back shorter than setRTC takes it: 2026 is set, 26 is read.
    c.result = "object of integers: \"day\", \"month\", \"year\" (two digits, from 2000), \"dow\" (1 Monday to 7 "
               "Sunday), \"hour\", \"min\", \"sec\"";
    c.progress = "1, 100";
    c.example = R"({"cmd":"getRTC","id":"4","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"4","result":{"day":31,"dow":4,"hour":9,"min":15,"month":12,"sec":6,"year":26}})";
    t.push_back(c);

    c = make(kIdentity, "setRTC", "Sets the TCU's real-time clock.");
    c.data = clockData();
    c.result = "0";
    c.progress = "1, 50, 100";
    c.example = R"({"cmd":"setRTC","id":"5","ch":0,"data":{"year":2026,"month":12,"day":31,"dow":4,"hour":9,"min":15,"sec":6}})";
    c.exampleResponse = R"({"ch":0,"id":"5","result":0})";
    t.push_back(c);

    c = make(kIdentity, "init", "Reads the TCU's identity and clock at once, as the driver does at start-up.");
    c.needsConnection = false;
    c.result = "object: \"mac\" (as getMAC), \"ip\" (as getIP), \"rm\" (boolean, mode R), \"time\" (as getRTC)";
    c.progress = "20, 40, 60, 80, 100";
    c.example = R"({"cmd":"init","id":"6","ch":0})";
    c.exampleResponse =
        R"({"ch":0,"id":"6","result":{"ip":[12,34],"mac":[1,2,3,4],"rm":false,"time":{"day":31,"dow":4,"hour":9,"min":15,"month":12,"sec":6,"year":26}}})";
    t.push_back(c);

    c = make(kBrightness, "getCS", "Reads the TCU's control setting.");
    c.result = "text: the control setting, three letters, digits or underscores";
    c.progress = "1, 50, 100";
    c.example = R"({"cmd":"getCS","id":"7","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"7","result":"042"})";
    t.push_back(c);

    c = make(kBrightness, "setCS", "Sets the TCU's control setting.");
    c.data = controlSettingData();
    // Unlike the other setters, a refusal by the TCU comes back as a result, so a host has to look
    // at the value and not only at the arrival of a response.
    c.result = "0 when the TCU took it, -1 when it refused it";
    c.progress = "1, 50, 100";
    c.example = R"({"cmd":"setCS","id":"8","ch":0,"data":"042"})";
    c.exampleResponse = R"({"ch":0,"id":"8","result":0})";
    t.push_back(c);

    c = make(kBrightness, "getFixed", "Reads the fixed brightness of the sixteen luminaire groups.");
    // 0 and -1 differ: in the example group 16 is fixed at 0 percent, while groups 3 to 15 are not
    // fixed at all.
    c.result = "array of 16 integers: percent 0-100 per group, in group order; -1 for a group that is not fixed";
    c.progress = "1, 50, 100";
    c.example = R"({"cmd":"getFixed","id":"9","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"9","result":[100,50,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0]})";
    t.push_back(c);

    c = make(kBrightness, "setFixed", "Fixes one luminaire group at a brightness, or releases it.");
    c.data = fixedData();
    c.result = "0";
    c.progress = "1, 50, 75, 100";
    c.example = R"({"cmd":"setFixed","id":"10","ch":0,"data":{"grNo":3,"br":50}})";
    c.exampleResponse = R"({"ch":0,"id":"10","result":0})";
    t.push_back(c);

    c = make(kBrightness, "getMaxBr", "Reads the TCU's maximum brightness.");
    c.result = "integer: percent 0-100";
    c.progress = "33, 66, 100";
    c.example = R"({"cmd":"getMaxBr","id":"11","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"11","result":50})";
    t.push_back(c);

    c = make(kBrightness, "setMaxBr", "Sets the TCU's maximum brightness.");
    c.data = maxBrightnessData();
    c.result = "0";
    c.progress = "25, 50, 75, 100";
    c.notes = "\"data\" is the bare number, not an object.";
    c.example = R"({"cmd":"setMaxBr","id":"12","ch":0,"data":80})";
    c.exampleResponse = R"({"ch":0,"id":"12","result":0})";
    t.push_back(c);

    c = make(kBrightness, "setBR", "Sets the brightness of one luminaire, named by its address.");
    c.data = addressedBrightnessData();
    c.result = "0";
    c.progress = "1, 50, 100";
    c.notes = "Each value is read through its text form, so \"200\" and 200 are the same.";
    c.example = R"({"cmd":"setBR","id":"13","ch":0,"data":{"ip":[192,168,1,10],"br":200}})";
    c.exampleResponse = R"({"ch":0,"id":"13","result":0})";
    t.push_back(c);

    c = make(kBrightness, "debugOn", "Switches the TCU's debug output on.");
    c.result = "0";
    c.example = R"({"cmd":"debugOn","id":"14","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"14","result":0})";
    t.push_back(c);

    c = make(kBrightness, "debugOff", "Switches the TCU's debug output off.");
    c.result = "0";
    c.example = R"({"cmd":"debugOff","id":"15","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"15","result":0})";
    t.push_back(c);

    c = make(kProgram, "setPC", "Adds one entry to the TCU's program table: a load for a luminaire group.");
    c.data = programData();
    c.result = "0";
    c.progress = "0, 25, 50, 75, 100";
    c.example = R"({"cmd":"setPC","id":"16","ch":0,"data":{"grNo":3,"watt":250}})";
    c.exampleResponse = R"({"ch":0,"id":"16","result":0})";
    t.push_back(c);

    c = make(kProgram, "PCclear", "Clears the TCU's program table.");
    c.result = "0";
    c.progress = "1, 50, 100";
    c.example = R"({"cmd":"PCclear","id":"17","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"17","result":0})";
    t.push_back(c);

    c = make(kProgram, "PCdownload", "Reads the TCU's program table.");
    // Groups count from 0 in these lines but from 1 in setPC, so "0;0096" is group 1 with 150 W.
    c.result = "array of texts: the table's lines as the TCU lists them, each group - 1 and the load in hexadecimal "
               "(\"2;00FA\": group 3, 250 W); absent when the table is empty";
    // Sixteen lines end at 20 + 16 x 5 = 100; a seventeenth reports 105, so a host must not take
    // 100 as the upper limit.
    c.progress = "1, 12, 20, then 5 more for each line (past 100 for a long table), 100";
    c.example = R"({"cmd":"PCdownload","id":"18","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"18","result":["0;0096","2;00FA"]})";
    t.push_back(c);

    c = make(kScenery, "SceneryDownload", "Reads the TCU's scenery table.");
    c.result = "array of scenery entries in listing order, each an object of integers \"hour\", \"minute\", \"days\", "
               "\"dom\", \"month\", \"grNo\", \"br\" (as SceneryUpload takes them)";
    // No closing 100 is listed: three entries end at 15. The response marks the end, not the
    // progress.
    c.progress = "1, 12, then one more for each entry";
    c.example = R"({"cmd":"SceneryDownload","id":"19","ch":0})";
    c.exampleResponse =
        R"({"ch":0,"id":"19","result":[{"br":200,"days":127,"dom":1,"grNo":5,"hour":6,"minute":30,"month":12}]})";
    t.push_back(c);

    c = make(kScenery, "SceneryUpload", "Replaces the TCU's scenery table.");
    c.data = sceneryData();
    c.result = "0";
    // With three entries the steps are 20, 47 (46.67 rounded) and 73 (73.33 rounded), then 100.
    c.progress = "1, 12, 14, then for the k-th of n entries (from 0) the nearest integer to k x 80 / n + 20, 100";
    // An entry written as in the example takes 70 bytes and a comma, so the limit of 1048576 bytes
    // is reached after some 14,700 entries.
    c.notes = "The whole command must stay within the driver's command size (see LIMITS).";
    c.example =
        R"({"cmd":"SceneryUpload","id":"20","ch":0,"data":[{"hour":6,"minute":30,"days":127,"dom":1,"month":12,"grNo":5,"br":200}]})";
    c.exampleResponse = R"({"ch":0,"id":"20","result":0})";
    t.push_back(c);

    c = make(kRestart, "restart", "Restarts the TCU through its menu.");
    c.result = "0";
    c.progress = "25, 50, 100";
    c.example = R"({"cmd":"restart","id":"21","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"21","result":0})";
    t.push_back(c);

    c = make(kRestart, "reboot", "Forces the TCU to restart with a break byte; also works on a TCU that did not come up.");
    // Must stay false: a TCU that did not come up is not connected, and this command is meant for
    // that case too.
    c.needsConnection = false;
    c.result = "0";
    c.example = R"({"cmd":"reboot","id":"22","ch":0})";
    c.exampleResponse = R"({"ch":0,"id":"22","result":0})";
    t.push_back(c);

    c = make(kRestart, "quit", "Ends the driver: every channel is closed, what waits is dropped.");
    c.needsConnection = false;
    c.result = "none: the driver ends without a response";
    // exampleResponse stays empty to match, and the example has neither "id" nor "ch", as nothing
    // answers and no single channel is meant.
    c.endsDriver = true;
    c.example = R"({"cmd":"quit"})";
    t.push_back(c);

    return t;
}

}  // namespace

// The local static is built once, even if several threads make the first call together. The table
// is const and never grows, so pointers into it stay valid until the program ends.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = buildTable();
    return table;
}

// Compares the whole name, case included, going through the table in order: "getrtc" finds
// nothing.
const Command* findCommand(std::string_view name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

// For names written in the code, where a miss is a programming error. A name that comes from a
// host belongs in findCommand, which reports a miss without throwing.
const Command& command(std::string_view name) {
    if (const Command* c = findCommand(name)) return *c;
    throw std::logic_error("protocol: no command \"" + std::string(name) + "\"");
}

// Throws in two cases: the name is unknown, or the command has no "data", such as getIP. The
// reference points into the table.
const Parameter& dataOf(std::string_view name) {
    const Command& c = command(name);
    if (!c.data) throw std::logic_error("protocol: command \"" + c.name + "\" takes no \"data\"");
    return *c.data;
}

}  // namespace protocol
