/*
 * Wraps the polled driver connection so that the bridge deals in JSON: commands are framed and
 * sent, and what arrives is parsed into messages. The connection is either a program started here
 * or a hub handed in, and both report their lines to the error output in the same way. Destruction
 * ends the driver through quit().
 */
#include "bridge/DriverChild.h"

#include <chrono>
#include <stdexcept>

#include "common/ErrorLine.h"

namespace bridge {

namespace {

client::PolledDriver start(const std::string& program) {
    try {
        return client::PolledDriver(program, {}, client::MessageSplitter::Form::Trimmed,
                                    [](const std::string& line) { common::ErrorLine() << "VarnoBridge: " << line << "\n"; });
    } catch (const client::ChildError& e) {
        // "cannot start PROGRAM: reason", said as the bridge says it.
        const std::string text = e.what();
        const std::string start = "cannot start ";
        // A text starting with "cannot start " gets "the driver " put in after it; others pass
        // unchanged.
        throw std::runtime_error(text.rfind(start, 0) == 0 ? "cannot start the driver " + text.substr(start.size()) : text);
    }
}

}  // namespace

DriverChild::DriverChild(const std::string& program) : driver_(start(program)) {}

DriverChild::DriverChild(std::unique_ptr<client::HubConnection> hub)
    : driver_(std::move(hub), client::MessageSplitter::Form::Trimmed,
              [](const std::string& line) { common::ErrorLine() << "VarnoBridge: " << line << "\n"; }) {}

DriverChild::~DriverChild() { quit(); }

void DriverChild::send(const jsonx::json& command) { driver_.send(client::frameCommand(command)); }

const std::vector<jsonx::json>& DriverChild::readSome() {
    // The member is cleared and refilled on each call, so the returned reference shows only the
    // latest batch and callers must copy what they want to keep.
    std::vector<jsonx::json>& messages = messages_;
    messages.clear();
    driver_.readSome([&messages](const std::string& text) {
        try {
            messages.push_back(jsonx::json::parse(text));
        } catch (const std::exception& e) {
            // A text that does not parse is reported, cut to 200 characters, and dropped; the
            // messages around it are still delivered.
            common::ErrorLine() << "VarnoBridge: the driver wrote a message that is no JSON (" << e.what()
                      << "): " << text.substr(0, 200) << "\n";
        }
    });
    return messages;
}

std::optional<int> DriverChild::waitExit(int boundMs) {
    return driver_.waitExit(client::Clock::now() + std::chrono::milliseconds(boundMs));
}

void DriverChild::quit() {
    if (quitDone_) return;
    // Set before the driver is asked, so the destructor does nothing after an explicit quit().
    quitDone_ = true;
    // What it says on its way out is no answer the bridge still passes on.
    driver_.quit(std::chrono::seconds(10), [](const std::string&) {});
}

}  // namespace bridge
