#include "sim/Pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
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

Pty::Pty() { openPair(); }

void Pty::reopen() {
    close();
    watchError_.clear();
    openPair();
}

void Pty::openPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    try {
        if (grantpt(master_) != 0) fail("grantpt");
        if (unlockpt(master_) != 0) fail("unlockpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname");
        slaveName_ = name;
        holder_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (holder_ < 0) fail("open " + slaveName_);
        termios t{};
        if (tcgetattr(holder_, &t) != 0) fail("tcgetattr");
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        t.c_cflag |= CLOCAL | CREAD;
        if (tcsetattr(holder_, TCSANOW, &t) != 0) fail("tcsetattr");
        // Our own open above is not seen: the watch starts after it. Without
        // a watch (the user's inotify instances used up) the pty still works;
        // only the driver's opens and closes go unseen.
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_ < 0) {
            watchError_ = std::string("inotify_init1: ") + std::strerror(errno);
        } else if (inotify_add_watch(watch_, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
            watchError_ = "inotify_add_watch " + slaveName_ + ": " + std::strerror(errno);
            ::close(watch_);
            watch_ = -1;
        }
    } catch (...) {
        close();
        throw;
    }
}

Pty::~Pty() { close(); }

int Pty::readEvents(int* changes, int max) {
    if (watch_ < 0) return 0;
    alignas(inotify_event) char buf[sizeof(inotify_event) * 64];
    // Each event here has no name, so a buffer of max events never splits one.
    ssize_t n = ::read(watch_, buf, sizeof(inotify_event) * static_cast<std::size_t>(max));
    if (n <= 0) return 0;
    int count = 0;
    for (char* p = buf; p < buf + n && count < max;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->mask & IN_OPEN) changes[count++] = 1;
        if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) changes[count++] = -1;
        p += sizeof(inotify_event) + e->len;
    }
    return count;
}

int Pty::holders() const {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return -1;
    const std::string self = std::to_string(::getpid());
    int held = 0;
    while (const dirent* process = ::readdir(proc)) {
        if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
        const std::string folder = std::string("/proc/") + process->d_name + "/fd";
        DIR* fds = ::opendir(folder.c_str());
        if (fds == nullptr) continue;  // gone meanwhile, or another user's
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            if (self == process->d_name && std::atoi(fd->d_name) == holder_) continue;
            char target[256];
            const ssize_t n = ::readlink((folder + "/" + fd->d_name).c_str(), target, sizeof target - 1);
            if (n > 0 && slaveName_.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0) ++held;
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return held;
}

void Pty::release() {
    if (holder_ < 0) return;
    ioctl(holder_, TIOCNXCL);
    tcflush(holder_, TCIFLUSH);
}

void Pty::close() {
    if (master_ >= 0) ::close(master_);
    if (holder_ >= 0) ::close(holder_);
    if (watch_ >= 0) ::close(watch_);
    master_ = holder_ = watch_ = -1;
}

}  // namespace sim
