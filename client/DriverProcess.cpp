/*
 * Runs the driver as a child process and gives its host blocking calls with deadlines. Commands go
 * in through write, and read waits on standard output, standard error and the host's interrupt
 * descriptor together. Standard output decides when the driver counts as ended. After quit, finish
 * waits for the exit and kills the child if the bound runs out. Starting, write and waitExit turn
 * a ChildError into a DriverError.
 */
#include "client/DriverProcess.h"

#include "client/DriverError.h"

namespace client {

namespace {

ChildProcess start(ChildOptions options) {
    // Set here for both constructors, since write and read work on the pipes' descriptors.
    options.in = options.out = options.err = ChildStream::Pipe;
    try {
        return ChildProcess(std::move(options));
    } catch (const ChildError& e) {
        throw DriverError(e.what());
    }
}

ChildOptions optionsFor(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env) {
    ChildOptions options;
    options.program = program;
    options.args = args;
    options.env = env;
    return options;
}

}  // namespace

DriverProcess::DriverProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env)
    : child_(start(optionsFor(program, args, env))) {}

DriverProcess::DriverProcess(ChildOptions options) : child_(start(std::move(options))) {}

void DriverProcess::write(const std::string& bytes, Clock::time_point deadline) {
    if (child_.inputFd() < 0) throw DriverError("the driver's input is closed");
    bool done = false;
    try {
        done = child_.writeAll(bytes, deadline);
    } catch (const ChildError& e) {
        throw DriverError(e.what());
    }
    if (!done) throw DriverError("the driver stopped reading its input");
}

void DriverProcess::closeInput() { child_.closeInput(); }

DriverProcess::Wake DriverProcess::read(Clock::time_point deadline, int interruptFd, std::string& out, std::string& err) {
    for (;;) {
        // An open standard error alone does not keep the link alive.
        if (child_.outputFd() < 0) return Wake::Ended;
        const ChildProcess::Ready ready = child_.waitReadable(deadline, interruptFd);
        if (!ready.any()) return Wake::TimedOut;
        bool got = false;
        // Standard error is read before output, so its text is already in err if output turns out
        // to have closed in the same round.
        if (ready.error && child_.readError(err) == ChildProcess::Read::Data) got = true;
        if (ready.output) {
            const ChildProcess::Read r = child_.readOutput(out);
            if (r == ChildProcess::Read::Data) got = true;
            // Ended wins over Data here: a caller must still look at out and err on Ended, as this
            // round may have appended to them.
            if (child_.outputFd() < 0) {
                // What the driver still said on its way out belongs with it.
                // It is read until it closes or stays quiet for 100 ms.
                while (child_.errorFd() >= 0 &&
                       child_.waitReadable(Clock::now() + std::chrono::milliseconds(100)).error &&
                       child_.readError(err) != ChildProcess::Read::Ended) {
                }
                return Wake::Ended;
            }
        }
        // Data goes before an interrupt when both are ready; an interrupt descriptor that stays
        // readable is reported by a later call. When neither applies, as when only standard error
        // closed, the loop waits again for the same deadline.
        if (got) return Wake::Data;
        if (ready.extra) return Wake::Interrupted;
    }
}

std::optional<int> DriverProcess::waitExit(Clock::time_point deadline, std::string& out, std::string& err) {
    try {
        return child_.waitExit(deadline, &out, &err);
    } catch (const ChildError& e) {
        throw DriverError(e.what());
    }
}

int DriverProcess::kill() { return child_.kill(); }

void DriverProcess::collect(std::string& out, std::string& err) {
    // Each stream is read until a call brings no more data, be it empty or ended.
    while (child_.readOutput(out) == ChildProcess::Read::Data) {
    }
    while (child_.readError(err) == ChildProcess::Read::Data) {
    }
}

int DriverProcess::finish(std::chrono::milliseconds bound) {
    // A child already reaped keeps its code, so finish can follow kill or waitExit.
    if (child_.exitCode()) return *child_.exitCode();
    // The driver's input is left open: a driver still reading it would end
    // on its end of file rather than on quit, and say so differently.
    try {
        if (child_.waitExit(Clock::now() + bound)) return *child_.exitCode();
    } catch (const ChildError&) {
        return *child_.exitCode();
    }
    return child_.kill();
}

}  // namespace client
