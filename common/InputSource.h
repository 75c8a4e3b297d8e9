// Bytes from a file of the C runtime (the driver's standard input), read by a
// thread that waits for them together with a Wake, so that another thread can
// end the wait without closing the file. The platform halves are
// input_linux.cpp and input_win.cpp.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "common/Wake.h"

namespace common {

class InputSource {
public:
    // fd: the C runtime's file number (0 is standard input); the file stays
    // the caller's and is not closed here.
    explicit InputSource(int fd);
    ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    static constexpr int kEnded = 0;
    static constexpr int kWoken = -1;
    static constexpr int kFailed = -2;
    // Waits for bytes or the wake without a bound: the count read (> 0),
    // kEnded at the end of the input, kWoken (the signal consumed) or
    // kFailed, with the system's reason in failure(). From one thread.
    int read(char* buffer, std::size_t size, Wake& wake);
    const std::string& failure() const { return failure_; }

private:
    struct Platform;
    int fd_;
    std::string failure_;
    std::unique_ptr<Platform> platform_;
};

}  // namespace common
