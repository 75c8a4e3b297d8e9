/*
 * Runs a program as a child process with pipes on its three standard streams and exchanges framed
 * messages with it: outgoing text ends in 0x02, incoming text in NUL. fill moves output into
 * buffer_ and standard error into err_, and next cuts whole messages out of buffer_. quit asks the
 * child to end, drains its output and reaps it, with SIGKILL if the bound passes. Afterwards pid_
 * and in_ are -1, so a second quit or the destructor has no process left to end.
 */
#include "bench/driver/DriverChild.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {
namespace {

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Close-on-exec keeps the original pipe ends out of the new program; otherwise it would hold the
// write end of its own input and never see that input close.
void makePipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw systemError("pipe");
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

DriverChild::DriverChild(const std::string& program, const std::map<std::string, std::string>& env) {
    // The environment is built before fork: the child only calls exec.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Applied after the inherited variables, so a name present in both takes the caller's value.
    for (const auto& [k, v] : env) merged[k] = v;
    std::vector<std::string> entries;
    for (const auto& [k, v] : merged) entries.push_back(k + "=" + v);
    std::vector<char*> envp;
    // envp points into the strings of entries, so entries must be complete by now and stay
    // unchanged until the exec.
    for (auto& s : entries) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = program;
    char* argv[] = {prog.data(), nullptr};

    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    startedAt_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) throw systemError("fork");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execve(prog.c_str(), argv, envp.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent has just closed the child's ends; an open copy of out[1] would keep end of file
    // from arriving and outClosed_ from being set.
    in_ = in[1];
    out_ = out[0];
    errFd_ = err[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    // A driver that ends early must not kill the benchmark with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

DriverChild::~DriverChild() {
    if (pid_ > 0) {
        try {
            quit(std::chrono::seconds(15));
        } catch (...) {
            reap(true);
        }
    }
    for (int fd : {in_, out_, errFd_})
        if (fd >= 0) ::close(fd);
}

void DriverChild::send(const std::string& json) { sendRaw(json + '\x02'); }

void DriverChild::sendRaw(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(in_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw systemError("write to the driver");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Returns true only when output was added to buffer_; false means that the deadline passed or the
// output closed, which outClosed_ tells apart. Standard error is read along the way, so the child
// does not stall on a full pipe there during the wait.
bool DriverChild::fill(Clock::time_point deadline) {
    for (;;) {
        if (outClosed_) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) left = 0;
        pollfd fds[2] = {{out_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        int nfds = errFd_ >= 0 ? 2 : 1;
        // Round up so that a wait of less than a millisecond still waits.
        int r = ::poll(fds, nfds, static_cast<int>(left) + (left < 1000000 ? 1 : 0));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw systemError("poll");
        }
        if (r == 0) return false;
        char chunk[65536];
        if (nfds == 2 && fds[1].revents) {
            ssize_t n = ::read(errFd_, chunk, sizeof chunk);
            if (n > 0) {
                err_.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0) {
                ::close(errFd_);
                // Leaves standard error out of later polls; at end of file it would otherwise make
                // each poll return at once.
                errFd_ = -1;
            }
        }
        if (fds[0].revents) {
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0) outClosed_ = true;
            else if (errno != EAGAIN && errno != EINTR) throw systemError("read from the driver");
        }
        if (Clock::now() >= deadline) return false;
    }
}

// Looks in buffer_ before reading, so messages already received come out even after the deadline.
// Output of A, NUL, newline, NUL, B gives A, skips the blank message and keeps B until its NUL
// arrives.
std::optional<std::string> DriverChild::next(Clock::time_point deadline) {
    for (;;) {
        auto nul = buffer_.find('\0');
        if (nul != std::string::npos) {
            std::string message = trim(buffer_.substr(0, nul));
            buffer_.erase(0, nul + 1);
            if (message.empty()) continue;
            return message;
        }
        if (!fill(deadline)) return std::nullopt;
    }
}

void DriverChild::waitForEvent(const std::string& event, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    const std::string key = "\"event\":\"" + event + "\"";
    for (;;) {
        auto m = next(deadline);
        if (!m) {
            throw std::runtime_error("no \"" + event + "\" from the driver within " +
                                     std::to_string(bound.count()) + " ms; its standard error: " + err_);
        }
        if (m->find(key) != std::string::npos) return;
    }
}

bool DriverChild::quit(std::chrono::milliseconds bound) {
    if (pid_ <= 0) return true;
    if (in_ >= 0) {
        try {
            send("{\"cmd\":\"quit\"}");
        } catch (const std::exception&) {
            // The driver has gone already; its exit is collected below.
        }
        ::close(in_);
        in_ = -1;
    }
    // Standard output closes when the process ends.
    auto deadline = Clock::now() + bound;
    // Output is thrown away while waiting, so the child cannot block on a full pipe on its way
    // out. fill returning false with the output still open means that the bound has passed.
    while (!outClosed_) {
        if (!fill(deadline) && !outClosed_) break;
        buffer_.clear();
    }
    bool ended = outClosed_;
    reap(!ended);
    return ended;
}

// Killing first lets waitpid return without the child's cooperation. Resetting pid_ keeps a later
// call from signalling another process that has been given the same number.
void DriverChild::reap(bool kill) {
    if (pid_ <= 0) return;
    if (kill) ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace bench
