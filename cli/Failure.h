// The exit codes of varno and the failures that choose them.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

enum ExitCode : int {
    kSuccess = 0,
    kFailed = 1,      // the TCU or the driver failed
    kUsage = 2,       // usage or invalid input
    kNoTcu = 3,       // no TCU found
};

// Bad arguments or input; exit 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No TCU to talk to; exit 3.
class NoTcuError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The TCU did something other than asked (e.g. refused a value); exit 1.
class TcuRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command that the driver refused or the TCU failed, in words; exit 1.
class CommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cli
