#include "tests/support/PortHolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

PortHolder::PortHolder(const std::string& device) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    const char* path = device.c_str();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("no fork");
    if (pid_ == 0) {
        // Only system calls from here: the parent may have threads.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
        char status = 'x';
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::ioctl(fd, TIOCEXCL);
            status = 'k';
        }
        if (::write(ready[1], &status, 1) != 1)
            ::_exit(1);
        char byte;
        while (::read(release[0], &byte, 1) > 0) {
        }
        if (fd >= 0)
            ::ioctl(fd, TIOCNXCL);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    pollfd p{ready[0], POLLIN, 0};
    char status = 0;
    const bool answered = ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &status, 1) == 1;
    ::close(ready[0]);
    if (!answered || status != 'k') {
        ::close(release_);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the other process could not take " + device);
    }
}

PortHolder::~PortHolder() {
    ::close(release_);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace testsupport
