// Another process that holds a serial port open and locked, as a terminal
// program would, until the object is destroyed.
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

private:
    int pid_ = -1;
    int release_ = -1;  // closing it lets the child go
};

}  // namespace testsupport
