// ChildProcess's part that is the same on every system.
#include "client/ChildProcess.h"

namespace client {

std::string exitText(int code) {
    if (code > 128) return "ended by signal " + std::to_string(code - 128);
    return "exit code " + std::to_string(code);
}

}  // namespace client
