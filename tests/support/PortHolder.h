// Other processes that hold a serial port open until the object is
// destroyed: PortHolder locked, as a terminal program would; UnlockedHolder
// without any lock, as a shell's exec 3<> on the device does.
#pragma once

#include <string>

namespace testsupport {

class PortHolder {
public:
    // Returns once the child holds the port; throws when it could not.
    explicit PortHolder(const std::string& device);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int release_ = -1;  // closing it lets the child go
};

// A /bin/sh that opens the device on its descriptor 3 and waits for its
// standard input to end.
class UnlockedHolder {
public:
    explicit UnlockedHolder(const std::string& device);
    ~UnlockedHolder();
    UnlockedHolder(const UnlockedHolder&) = delete;
    UnlockedHolder& operator=(const UnlockedHolder&) = delete;

    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int input_ = -1;  // the shell's standard input; closing it ends the shell
};

}  // namespace testsupport
