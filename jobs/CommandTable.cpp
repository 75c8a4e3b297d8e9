#include "jobs/CommandTable.h"

#include <stdexcept>

#include "jobs/Commands.h"
#include "protocol/Commands.h"

namespace jobs {

namespace {

// Every command of the protocol table has a handler and every handler a
// command there, so the two cannot drift apart unnoticed: the first use of
// the table (every driver test) fails otherwise.
void checkAgainstProtocol(const CommandTable& table) {
    for (const protocol::Command& c : protocol::commands())
        if (table.count(c.name) == 0)
            throw std::logic_error("command table: no handler for \"" + c.name + "\" of the protocol table");
    for (const auto& [name, handler] : table) {
        (void)handler;
        if (protocol::findCommand(name) == nullptr)
            throw std::logic_error("command table: \"" + name + "\" is not in the protocol table");
    }
}

}  // namespace

const CommandTable& commandTable() {
    // Built on first use (thread-safe) and only read afterwards.
    static const CommandTable table = [] {
        CommandTable t;
        addQuitCommand(t);
        addIdentityCommands(t);
        addRestartCommands(t);
        addBrightnessCommands(t);
        addProgramCommands(t);
        addSceneryCommands(t);
        checkAgainstProtocol(t);
        return t;
    }();
    return table;
}

}  // namespace jobs
