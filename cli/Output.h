// Standard output as varno writes it: straight to the descriptor, so that a
// reader that has gone (a closed pipe, with SIGPIPE ignored) is told apart
// from a failed write.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

// The reader of standard output has gone; varno ends quietly.
class OutputClosed : public std::runtime_error {
public:
    OutputClosed() : std::runtime_error("standard output closed") {}
};

// Writes all of text to standard output. Throws OutputClosed when its
// reader has gone, std::runtime_error in words for any other failure.
void writeOut(const std::string& text);
// text and a line end, unless text ends with one.
void writeLine(const std::string& text);

}  // namespace cli
