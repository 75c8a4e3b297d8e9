// The master side of a pseudo-terminal whose slave is the TCU's "serial
// port". The slave is never opened here: the driver is its only user, so the
// master sees a hang-up exactly when the driver has closed it.
#pragma once

#include <string>

namespace sim {

class Pty {
public:
    // Opens a new master (non-blocking) and puts the slave in raw mode at
    // 115200 baud; throws std::runtime_error with the system's reason.
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }
    // Closes the master: the slave is hung up and its device node goes away.
    void close();
    bool isOpen() const { return master_ >= 0; }

private:
    int master_ = -1;
    std::string slaveName_;
};

}  // namespace sim
