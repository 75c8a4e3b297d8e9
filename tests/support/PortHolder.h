// Other processes that hold a serial port open until the object is
// destroyed: PortHolder locked, as a terminal program would; UnlockedHolder
// without any lock, as a shell's exec 3<> on the device does.
#pragma once

#include <string>

#include "client/ChildProcess.h"

namespace testsupport {

class PortHolder {
public:
    // Returns once the child holds the port; throws when it could not.
    explicit PortHolder(const std::string& device);
    // Ends its standard input, which lets it go.
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    int pid() const { return child_.pid(); }

private:
    client::ChildProcess child_;
};

// A /bin/sh that opens the device on its descriptor 3 and waits for its
// standard input to end.
class UnlockedHolder {
public:
    explicit UnlockedHolder(const std::string& device);
    ~UnlockedHolder();
    UnlockedHolder(const UnlockedHolder&) = delete;
    UnlockedHolder& operator=(const UnlockedHolder&) = delete;

    int pid() const { return child_.pid(); }

private:
    client::ChildProcess child_;
};

}  // namespace testsupport
