#include "bridge/DriverChild.h"

#include "client/Protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>

extern char** environ;

namespace bridge {

namespace {

// A driver message larger than this (a scenery listing is far below it) is
// skipped whole rather than kept growing.
constexpr std::size_t kMaxMessage = 8 * 1024 * 1024;

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

DriverChild::DriverChild(const std::string& program) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(toChild[0]);
        ::close(toChild[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(e));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The bridge ignores SIGPIPE; the driver gets the default dispositions back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (rc != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start the driver " + program + ": " + std::strerror(rc));
    }
    in_ = toChild[1];
    out_ = fromChild[0];
    exitFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    setNonBlocking(in_);
    setNonBlocking(out_);
}

DriverChild::~DriverChild() { quit(); }

void DriverChild::send(const jsonx::json& command) {
    pendingInput_ += client::frameCommand(command);
}

bool DriverChild::writeSome() {
    while (!pendingInput_.empty() && in_ >= 0) {
        const ssize_t n = ::write(in_, pendingInput_.data(), pendingInput_.size());
        if (n > 0) {
            pendingInput_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        std::cerr << "VarnoBridge: writing to the driver failed: " << std::strerror(errno) << "\n";
        ::close(in_);
        in_ = -1;
        pendingInput_.clear();
        return false;
    }
    return in_ >= 0;
}

std::vector<jsonx::json> DriverChild::readSome() {
    std::vector<jsonx::json> messages;
    char buffer[65536];
    for (int rounds = 0; rounds < 16 && out_ >= 0; ++rounds) {
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            if (n < 0) std::cerr << "VarnoBridge: reading from the driver failed: " << std::strerror(errno) << "\n";
            outputEnded_ = true;
            ::close(out_);
            out_ = -1;
            break;
        }
        std::size_t start = 0;
        const std::size_t count = static_cast<std::size_t>(n);
        while (start < count) {
            const void* nul = std::memchr(buffer + start, '\0', count - start);
            const std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : count;
            if (!discarding_) partial_.append(buffer + start, end - start);
            if (partial_.size() > kMaxMessage) {
                std::cerr << "VarnoBridge: a driver message longer than " << kMaxMessage << " bytes was skipped\n";
                partial_.clear();
                discarding_ = true;
            }
            if (!nul) break;
            if (!discarding_) {
                const std::size_t first = partial_.find_first_not_of(" \t\r\n");
                if (first != std::string::npos) {
                    try {
                        messages.push_back(jsonx::json::parse(partial_.substr(first)));
                    } catch (const std::exception& e) {
                        std::cerr << "VarnoBridge: the driver wrote a message that is no JSON (" << e.what()
                                  << "): " << partial_.substr(first, 200) << "\n";
                    }
                }
            }
            partial_.clear();
            discarding_ = false;
            start = end + 1;
        }
    }
    return messages;
}

std::optional<int> DriverChild::waitExit(int boundMs) {
    if (exit_ || pid_ < 0) return exit_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (exitFd_ >= 0) ::close(exitFd_);
            exitFd_ = -1;
            return exit_;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // The process descriptor becomes readable when the child ends.
        pollfd p{exitFd_, POLLIN, 0};
        ::poll(&p, exitFd_ >= 0 ? 1 : 0, static_cast<int>(left.count()));
    }
}

void DriverChild::quit() {
    if (pid_ < 0 || exit_) {
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
        if (exitFd_ >= 0) ::close(exitFd_);
        in_ = out_ = exitFd_ = -1;
        return;
    }
    if (in_ >= 0) {
        pendingInput_.clear();
        const std::string quit = "{\"cmd\":\"quit\"}\x02\n";
        const ssize_t n = ::write(in_, quit.data(), quit.size());
        (void)n;  // a driver that no longer reads is killed below
        ::close(in_);
        in_ = -1;
    }
    if (!waitExit(10000)) {
        std::cerr << "VarnoBridge: the driver did not end within 10 s of quit; killing it\n";
        ::kill(pid_, SIGKILL);
        waitExit(5000);
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    if (exitFd_ >= 0) ::close(exitFd_);
    exitFd_ = -1;
}

}  // namespace bridge
