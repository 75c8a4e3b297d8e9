/*
 * Adjusts the options and arguments of programs that tests start, so that they get a private
 * runtime folder and no shared hub by default, and tells whether a system hub is there.
 */
#include "harness/TestChild.h"

#include <algorithm>

#include "client/DriverError.h"
#include "client/HubConnection.h"
#include "client/HubPath.h"
#include "harness/TempDir.h"

namespace harness {

namespace {

constexpr const char* kRuntime = "XDG_RUNTIME_DIR";

}  // namespace

const std::string& runtimeDir() {
    static const TempDir dir;
    return dir.path();
}

client::ChildOptions testChild(client::ChildOptions options) {
    options.endWithParent = true;
    // The caller's own choice wins, even an empty value, since count looks at the key alone.
    const bool unset = std::find(options.unsetEnv.begin(), options.unsetEnv.end(), kRuntime) != options.unsetEnv.end();
    if (!unset && !options.env.count(kRuntime)) options.env[kRuntime] = runtimeDir();
    return options;
}

std::vector<std::string> ownDriver(std::vector<std::string> args) {
    const bool chosen = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        // rfind from position 0 matches only at the start of arg.
        return arg == "--no-hub" || arg == "--hub" || arg.rfind("--hub=", 0) == 0;
    });
    if (!chosen) args.insert(args.begin(), "--no-hub");
    return args;
}

bool systemHubAnswers() {
    try {
        // Null means no hub; a DriverError counts as an answer.
        return client::connectToFirstHub({client::kSystemHubPath}) != nullptr;
    } catch (const client::DriverError&) {
        return true;
    }
}

}  // namespace harness
