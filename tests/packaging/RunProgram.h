// Runs a program to its end with standard input from /dev/null and without
// a display in its environment, and collects what it wrote; every wait is
// bounded by a deadline.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace packaging {

struct ProgramRun {
    std::optional<int> exitCode;  // 128 + signal for a signalled end; empty: killed at the deadline
    std::string out;
    std::string err;
};

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      std::chrono::milliseconds bound = std::chrono::seconds(20));

}  // namespace packaging
