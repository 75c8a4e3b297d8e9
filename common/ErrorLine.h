// A line for standard error, put together first and written whole in one
// write when the statement ends:
//     common::ErrorLine() << "VarnoBridge: lost the broker (" << why << ")\n";
// The lines of a program's threads, and of the programs that share its
// standard error (a driver and its host; under systemd, the journal), then
// never cut into one another, as the pieces of a chain on std::cerr can be.
#pragma once

#include <ostream>
#include <sstream>

namespace common {

class ErrorLine {
public:
    ErrorLine() = default;
    ErrorLine(const ErrorLine&) = delete;
    ErrorLine& operator=(const ErrorLine&) = delete;
    // Writes what was put, as it was put (the caller ends it with "\n").
    ~ErrorLine();

    template <typename T>
    ErrorLine& operator<<(const T& value) {
        text_ << value;
        return *this;
    }
    // std::endl and the other manipulators.
    ErrorLine& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        text_ << manipulator;
        return *this;
    }

private:
    std::ostringstream text_;
};

}  // namespace common
