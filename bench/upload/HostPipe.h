// The driver as a child process, spoken to as its host does: commands ended
// by 0x02 on its standard input, messages ended by NUL on its standard
// output. Every read waits on the descriptor with a deadline.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace benchupload {

using Clock = std::chrono::steady_clock;

class HostPipe {
public:
    HostPipe(const std::string& program, const std::map<std::string, std::string>& env);
    ~HostPipe();
    HostPipe(const HostPipe&) = delete;
    HostPipe& operator=(const HostPipe&) = delete;

    void send(const std::string& json);
    // The next message (NUL and surrounding white space dropped), or nothing
    // when none came before the deadline or the driver closed its output.
    std::optional<std::string> next(Clock::time_point deadline);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

}  // namespace benchupload
