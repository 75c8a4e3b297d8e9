/*
 * Builds three constant tables in words: what a command may carry besides its data, the kinds of
 * driver message, and the driver's own events. Each is a function-local static, filled on the
 * first call and handed out by const reference, so callers share one copy. The reference page
 * walks the tables in the order written here and sets their phrases into its own sentences, so
 * order and punctuation matter.
 */
#include "protocol/Messages.h"

namespace protocol {

namespace {

// Sets four fields and leaves the rest of Parameter at its defaults, which means no limits at all.
// The caller narrows the result afterwards, as envelope() does with minSize and low.
Parameter member(const char* name, Type type, bool required, const char* meaning) {
    Parameter p;
    p.name = name;
    p.type = type;
    p.required = required;
    p.meaning = meaning;
    return p;
}

// The event identifier, as the examples show it.
#define VARNO_EXAMPLE_EVENT_ID "5f3c9a2e-8d41-4b7a-9e06-c2d8a1f47b3e"

}  // namespace

const std::vector<Parameter>& envelope() {
    static const std::vector<Parameter> members = [] {
        Parameter cmd = member("cmd", Type::Text, true, "the command's name, case-sensitive");
        // An empty name is outside the limits too, not only a missing one; limitsText words this
        // as "1 or more bytes".
        cmd.minSize = 1;
        Parameter id = member("id", Type::Text, false,
                              "chosen by the host; copied into the command's response and into the exception and "
                              "progress events it causes");
        Parameter ch = member("ch", Type::Integer, false,
                              "the channel that runs the command, below the number of channels; without it the "
                              "command runs on the driver's own channel -1, which has no TCU");
        // The upper limit depends on how many channels there are, so it stands only in the words
        // above and high stays kNoHigh; limitsText gives "at least 0".
        ch.low = 0;
        // The list copies the three, so their limits must be set before this line.
        return std::vector<Parameter>{cmd, id, ch};
    }();
    return members;
}

// Entries are filled by position: name, identifier, summary, fields, example. All but the fields
// are strings, so two swapped ones would still compile. The response stays last: its empty
// identifier marks what is left when no other member matched.
const std::vector<MessageKind>& messageKinds() {
    // An example with an event identifier is joined from adjacent literals: the first ends with
    // the opening quote of the id, the next begins with the closing one. Only a literal can be
    // joined this way, hence the macro.
    static const std::vector<MessageKind> kinds = {
        {"progress", "progress", "How far a command has come.",
         {{"progress", "integer", "mostly percent; a long listing may count past 100"},
          {"ch", "integer", "the channel"},
          {"id", "text", "the command's \"id\", else the event identifier"},
          {"tm", "integer", "milliseconds within the current minute, 0-59999"}},
         R"({"ch":0,"id":"4","progress":100,"tm":6087})"},
        {"monitor", "monitor", "A line of the serial traffic or of the driver's own doing.",
         {{"monitor", "text", "the line: TX[ch]: and RX[ch]: for what was sent and received"},
          {"ch", "integer", "the channel"},
          {"id", "text", "the event identifier"},
          {"tm", "integer", "milliseconds within the current minute"}},
         R"({"ch":0,"id":")" VARNO_EXAMPLE_EVENT_ID R"(","monitor":"TX[0]: T","tm":6012})"},
        {"exception", "exception", "A command or the driver failed; for a command it is its only answer.",
         {{"exception", "text", "what failed, in fixed English words (\"Not connected to TCU\")"},
          {"ch", "integer", "the channel, when one is concerned"},
          {"id", "text", "the command's \"id\", else the event identifier"},
          {"tm", "integer", "milliseconds within the current minute"},
          {"reason", "text", "why a port could not be opened, and what to do (with \"Unable to connect\")"}},
         R"({"ch":0,"exception":"Invalid parameter \"data.grNo\"","id":"10","tm":7120})"},
        {"info", "info", "An event of the driver itself (see EVENTS).",
         {{"info", "object", "\"event\": its name; \"data\": its data, when it has any"},
          {"id", "text", "the event identifier"},
          {"ch", "integer", "the channel, on connect_indication and disconnect_indication"}},
         R"({"id":")" VARNO_EXAMPLE_EVENT_ID R"(","info":{"event":"init_done"}})"},
        {"response", "", "A command's result: exactly one for a command that succeeded.",
         {{"result", "any", "the command's result (see COMMANDS); absent for some"},
          {"ch", "integer", "the channel that ran the command"},
          {"id", "text", "the command's \"id\", or empty"}},
         R"({"ch":0,"id":"11","result":50})"},
    };
    return kinds;
}

// when and data are phrases, not sentences: the page sets them into its own lines and adds the
// full stop, so they end without one.
const std::vector<InfoEvent>& infoEvents() {
    // The keys of each example stand in alphabetical order at every depth. init_done leaves data
    // empty, which makes the page omit the info.data paragraph.
    static const std::vector<InfoEvent> events = {
        {"greeter", "first, at every start",
         "object: \"name\" (\"VARNO TCU\"), \"version\", \"copyright\", \"website\"",
         R"({"id":")" VARNO_EXAMPLE_EVENT_ID
         R"(","info":{"data":{"copyright":"Copyright (c) 2024-2026 Varno Lighting Systems","name":"VARNO TCU","version":"1.1.3","website":"https://www.varno-lighting.example"},"event":"greeter"}})"},
        {"channels", "after the port search, and again whenever a new port becomes a channel",
         "array, one object per channel in channel order: \"channel\" (its number), \"port\" (an object with "
         "\"name\", \"desc\" and \"serial\", the USB serial number or empty), \"lost\": true once its device has "
         "gone",
         R"({"id":")" VARNO_EXAMPLE_EVENT_ID
         R"(","info":{"data":[{"channel":0,"port":{"desc":"CP2102 USB to UART Bridge Controller","name":"/dev/ttyUSB0","serial":"0001"}}],"event":"channels"}})"},
        {"connect_indication", "when a channel's TCU has been initialised, at start-up or when it comes back",
         "object: \"ch\", \"rm\" (boolean: mode R), \"ip\" (2 integers 0-255), \"mac\" (4 integers), "
         "\"clock_offset_s\" (integer: the TCU's clock minus the PC's in seconds, read before any correction), "
         "\"port\" (the port it is on now)",
         R"({"ch":0,"id":")" VARNO_EXAMPLE_EVENT_ID
         R"(","info":{"data":{"ch":0,"clock_offset_s":-120,"ip":[12,34],"mac":[1,2,3,4],"port":"/dev/ttyUSB0","rm":false},"event":"connect_indication"}})"},
        {"disconnect_indication", "when a channel's device has gone",
         "object: \"ch\", \"port\", \"reason\"",
         R"({"ch":0,"id":")" VARNO_EXAMPLE_EVENT_ID
         R"(","info":{"data":{"ch":0,"port":"/dev/ttyUSB0","reason":"device removed"},"event":"disconnect_indication"}})"},
        {"init_done", "when every channel found at start-up has been initialised or given up", "",
         R"({"id":")" VARNO_EXAMPLE_EVENT_ID R"(","info":{"event":"init_done"}})"},
    };
    return events;
}

}  // namespace protocol
