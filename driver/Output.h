// The driver's side of the host protocol on standard output: every message is
// one JSON text ended by a NUL byte, written under one lock so that messages
// of the main loop and of the standard-input reader never interleave.
#pragma once

#include <iosfwd>
#include <mutex>
#include <string>

#include "json/jsonx.h"

namespace driver {

class Output {
public:
    explicit Output(std::ostream& out);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // The process-wide output on std::cout.
    static Output& standard();

    // A message while the main loop runs: LF, JSON, NUL, flush.
    void message(const jsonx::json& value);
    // A start-up message or a reader error: JSON, NUL, flush (no LF).
    void startup(const jsonx::json& value);
    // The port search's own failure: JSON, NUL, no flush (the flushed
    // "Unable to connect" follows at once).
    void unflushed(const jsonx::json& value);

private:
    void put(const std::string& text, bool leadingLf, bool flush);

    std::ostream& out_;
    std::mutex lock_;
    bool failureReported_ = false;
};

// A host that closes its end of our output must not kill the driver before
// it has closed the serial ports: writes then fail instead (SIGPIPE ignored).
void ignoreBrokenPipe();

}  // namespace driver
