#include "tests/support/PortHolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>

#include <stdexcept>
#include <system_error>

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

UnlockedHolder::UnlockedHolder(const std::string& device) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::string script = "exec 3<>\"$0\" && echo k && read line";
    std::string shell = "/bin/sh", dashC = "-c", path = device;
    char* argv[] = {shell.data(), dashC.data(), script.data(), path.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (rc != 0) {
        ::close(input[1]);
        ::close(output[0]);
        throw std::system_error(rc, std::generic_category(), "posix_spawn /bin/sh");
    }
    pid_ = pid;
    input_ = input[1];
    pollfd p{output[0], POLLIN, 0};
    char status = 0;
    const bool answered = ::poll(&p, 1, 10000) == 1 && ::read(output[0], &status, 1) == 1;
    ::close(output[0]);
    if (!answered || status != 'k') {
        ::close(input_);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the shell could not open " + device);
    }
}

UnlockedHolder::~UnlockedHolder() {
    ::close(input_);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace testsupport
