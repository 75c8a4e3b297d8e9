#include "sim/Pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("Simulator: " + what + ": " + std::strerror(errno));
}

}  // namespace

Pty::Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    try {
        if (grantpt(master_) != 0) fail("grantpt");
        if (unlockpt(master_) != 0) fail("unlockpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname");
        slaveName_ = name;
        // Terminal settings made through the master apply to the slave, so the
        // slave is raw before the driver opens it without us holding it open.
        termios t{};
        if (tcgetattr(master_, &t) != 0) fail("tcgetattr");
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        t.c_cflag |= CLOCAL | CREAD;
        if (tcsetattr(master_, TCSANOW, &t) != 0) fail("tcsetattr");
    } catch (...) {
        ::close(master_);
        master_ = -1;
        throw;
    }
}

Pty::~Pty() { close(); }

void Pty::close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

}  // namespace sim
