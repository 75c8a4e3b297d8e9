#include "driver/StdinReader.h"

#include <exception>
#include <iostream>
#include <stdexcept>

#include "common/ErrorLine.h"
#include "json/utf.h"
#include "protocol/ReaderErrorText.h"

namespace driver {

StdinReader::StdinReader(int fd, Output& output, Accept accept, Ended ended)
    : input_(fd), output_(output), accept_(std::move(accept)), ended_(std::move(ended)) {}

StdinReader::~StdinReader() {
    stop();
}

void StdinReader::start() {
    if (thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] { loop(); });
}

void StdinReader::stop() {
    if (running_.exchange(false))
        wake_.signal();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void StdinReader::loop() {
    protocol::CommandFramer framer;
    char buffer[256];
    bool inputEnded = false;
    while (running_) {
        try {
            // Wait for input or for stop(); the thread never spins while the
            // host is silent and stop() never has to wait for the host.
            const int count = input_.read(buffer, sizeof buffer, wake_);
            if (!running_ || count == common::InputSource::kWoken)
                break;
            if (count == common::InputSource::kFailed) {
                common::ErrorLine() << "Standard input failed: " << input_.failure() << std::endl;
                inputEnded = true;
                break;
            }
            if (count == common::InputSource::kEnded) {
                inputEnded = true;
                break;
            }
            if (!running_)
                break;
            framer.feed(
                buffer, static_cast<std::size_t>(count), [this](const std::string& text) { handle(text); },
                [this](const std::string& held) { reportOverlong(held); });
        } catch (const std::exception& e) {
            report(std::string(protocol::kReaderError) + e.what());
        } catch (...) {
            report(std::string(protocol::kReaderError) + " ...");
        }
    }
    if (inputEnded && running_)
        ended_();
}

namespace {

std::string parseError(const std::string& text) {
    return std::string(protocol::kReaderError) + protocol::kParseErrorFor + protocol::quotedStart(text);
}

// The "id" of a parsed command as the answers carry it: a text, or a
// number in its text form; empty when it has none that can be read so.
std::string commandId(const jsonx::json& command) {
    if (command.kind() != jsonx::json::Object)
        return {};
    const jsonx::json& id = command.find("id");
    switch (id.kind()) {
    case jsonx::json::String:
    case jsonx::json::Integer:
    case jsonx::json::Unsigned:
        return id.toText();
    default:
        return {};
    }
}

}  // namespace

void StdinReader::handle(const std::string& text) {
    // A failed command is reported on its own; the bytes after it are still
    // read, so a valid command in the same chunk is not lost. One that
    // parsed but was refused (its channel, say) carries its "id", so that
    // the host can tell which of its commands it was.
    std::string id;
    try {
        jsonx::json command = jsonx::json::parse(text);
        id = commandId(command);
        accept_(std::move(command));
    } catch (const std::exception& e) {
        report(parseError(text) + ", error: " + e.what(), id);
    } catch (...) {
        report(parseError(text), id);
    }
}

void StdinReader::reportOverlong(const std::string& held) {
    // held is the command's first bytes; what follows it was not kept, so
    // the quote always ends in "...".
    report(std::string(protocol::kReaderError) + "STDIN command longer than " +
           std::to_string(protocol::kMaxCommandBytes) + " bytes dropped: \"" + utf::head(held, protocol::kQuotedBytes) +
           "...\"");
}

void StdinReader::report(const std::string& message, const std::string& id) {
    jsonx::json error;
    error.member("exception") = message;
    if (!id.empty())
        error.member("id") = id;
    output_.startup(error);
}

}  // namespace driver
