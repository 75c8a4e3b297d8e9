// quit: ends the driver. It starts no job and leaves a running one alone; the
// main loop's shutdown takes care of the channels.
#include "jobs/Commands.h"

namespace jobs {

void addQuitCommand(CommandTable& table) {
    table["quit"] = [](JobRunner& runner, const jsonx::json&) {
        jsonx::json payload;
        payload.member("result") = 0;
        runner.owner().postEvent(kQuit, payload);
    };
}

}  // namespace jobs
