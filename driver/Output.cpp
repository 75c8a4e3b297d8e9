#include "driver/Output.h"

#include <iostream>

#include "common/ErrorLine.h"
#include "common/System.h"

namespace driver {

Output::Output(std::ostream& out) : out_(out) {}

Output& Output::standard() {
    // Never destroyed: a reader thread may still write while the process ends.
    static Output* output = new Output(std::cout);
    return *output;
}

void Output::message(const jsonx::json& value) {
    put(value.dump(), true, true);
}

void Output::startup(const jsonx::json& value) {
    put(value.dump(), false, true);
}

void Output::unflushed(const jsonx::json& value) {
    put(value.dump(), false, false);
}

void Output::put(const std::string& text, bool leadingLf, bool flush) {
    std::lock_guard<std::mutex> guard(lock_);
    // The line feed leaves with its message in one write: a host that waits
    // for the NUL then wakes once per message, not once for the line feed.
    if (leadingLf)
        out_.put('\n');
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.put('\0');
    if (flush)
        out_.flush();
    if (!out_ && !failureReported_) {
        // The host has gone or closed our output; say so once instead of
        // losing every later message silently.
        failureReported_ = true;
        common::ErrorLine() << "Standard output failed; host messages are lost" << std::endl;
    }
}

void ignoreBrokenPipe() {
    common::ignoreBrokenPipe();
}

}  // namespace driver
