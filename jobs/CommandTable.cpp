#include "jobs/CommandTable.h"

#include "jobs/Commands.h"

namespace jobs {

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
        return t;
    }();
    return table;
}

}  // namespace jobs
