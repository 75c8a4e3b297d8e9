/*
 * Both holders start a child and block until its first output line tells whether the device is
 * open. They release it the same way, by closing the child's input and waiting for its exit.
 */
#include "tests/support/PortHolder.h"

#include <chrono>
#include <stdexcept>

#include "harness/TestChild.h"

namespace testsupport {

namespace {

using client::Clock;

client::ChildOptions holding(const std::string& program, std::vector<std::string> args) {
    client::ChildOptions options;
    options.program = program;
    options.args = std::move(args);
    options.err = client::ChildStream::Inherit;
    return harness::testChild(std::move(options));
}

// Its first line: "k" once it holds the port.
std::string firstLine(client::ChildProcess& child) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string out;
    while (out.find('\n') == std::string::npos && child.outputFd() >= 0 && Clock::now() < deadline) {
        child.waitReadable(deadline);
        child.readOutput(out);
    }
    // Without a line feed, find gives npos and all that came is returned, possibly nothing; "k\n"
    // gives "k".
    return out.substr(0, out.find('\n'));
}

void letGo(client::ChildProcess& child) {
    child.closeInput();
    if (!child.waitExit(Clock::now() + std::chrono::seconds(10))) child.kill();
}

}  // namespace

PortHolder::PortHolder(const std::string& device) : child_(holding(VARNO_PORT_HOLDER, {device})) {
    const std::string answer = firstLine(child_);
    if (answer != "k") {
        // A constructor that throws never reaches its own class's destructor, so the child is
        // ended here.
        letGo(child_);
        throw std::runtime_error("the other process could not take " + device + (answer.empty() ? "" : ": " + answer));
    }
}

PortHolder::~PortHolder() { letGo(child_); }

// After -c and its script, sh takes the next argument as $0, so a path with spaces stays one word.
UnlockedHolder::UnlockedHolder(const std::string& device)
    : child_(holding("/bin/sh", {"-c", "exec 3<>\"$0\" && echo k && read line", device})) {
    if (firstLine(child_) != "k") {
        letGo(child_);
        throw std::runtime_error("the shell could not open " + device);
    }
}

UnlockedHolder::~UnlockedHolder() { letGo(child_); }

}  // namespace testsupport
