#include "RunProgram.h"

#include "client/ChildProcess.h"

namespace packaging {

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      std::chrono::milliseconds bound) {
    client::ChildOptions options;
    options.program = path;
    options.args = args;
    options.in = client::ChildStream::Null;
    // What a console with no display has: an installed program must answer
    // -h and --version there.
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    ProgramRun run;
    client::ChildProcess child(options);
    const std::optional<int> code = child.waitExit(client::Clock::now() + bound, &run.out, &run.err);
    while (child.readOutput(run.out) == client::ChildProcess::Read::Data) {
    }
    while (child.readError(run.err) == client::ChildProcess::Read::Data) {
    }
    run.exitCode = code;
    return run;
}

}  // namespace packaging
