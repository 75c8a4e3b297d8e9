// ChildProcess on Linux: posix_spawn with the child's set-up in its
// attributes and file actions, a process descriptor (pidfd_open) to wait on,
// and waitpid with a bounded back-off where the kernel has none.
#include "client/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace client {

struct ChildProcess::Native {};

namespace {

std::string reason(int code) { return std::strerror(code); }

int millisLeft(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A descriptor that is closed unless released: the set-up's pipe ends.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { closeFd(fd); }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// A close-on-exec pipe whose ends are above the standard streams, so that
// no dup2 of the child's set-up overwrites another of its pipe ends (a host
// started with a closed standard stream gets such numbers from pipe2).
void makePipe(Fd& readEnd, Fd& writeEnd, const std::string& program) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw ChildError("cannot start " + program + ": no pipe: " + reason(errno));
    readEnd.fd = fds[0];
    writeEnd.fd = fds[1];
    for (Fd* end : {&readEnd, &writeEnd}) {
        if (end->fd > 2) continue;
        const int moved = ::fcntl(end->fd, F_DUPFD_CLOEXEC, 3);
        if (moved < 0) throw ChildError("cannot start " + program + ": no descriptor: " + reason(errno));
        closeFd(end->fd);
        end->fd = moved;
    }
}

void setNonBlocking(int fd, const std::string& program) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        throw ChildError("cannot start " + program + ": no non-blocking pipe: " + reason(errno));
}

int pidfdOpen(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The child's environment: this process's, with the options applied.
std::vector<std::string> environmentFor(const ChildOptions& options) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto eq = text.find('=');
        if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : options.env) merged[key] = value;
    for (const std::string& key : options.unsetEnv) merged.erase(key);
    std::vector<std::string> out;
    out.reserve(merged.size());
    for (const auto& [key, value] : merged) out.push_back(key + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A child that writes as fast as it is read must not hold a poll loop in
// one read step: one takes a mebibyte at most.
constexpr int kReadRounds = 16;

// Reads what fd holds now into into (or nowhere); Ended closes fd.
ChildProcess::Read readInto(int& fd, std::string* into) {
    if (fd < 0) return ChildProcess::Read::Empty;
    char buffer[65536];
    bool got = false;
    for (int round = 0;; ++round) {
        if (round == kReadRounds) return ChildProcess::Read::Data;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (into) into->append(buffer, static_cast<std::size_t>(n));
            got = true;
            // A short read means the pipe is empty now.
            if (static_cast<std::size_t>(n) < sizeof buffer) return ChildProcess::Read::Data;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return got ? ChildProcess::Read::Data : ChildProcess::Read::Empty;
        // End of file, or a read error that no retry mends: either way
        // nothing more comes through this pipe.
        closeFd(fd);
        return got ? ChildProcess::Read::Data : ChildProcess::Read::Ended;
    }
}

}  // namespace

ChildProcess::ChildProcess(ChildOptions options) : options_(std::move(options)) {
    const std::string& program = options_.program;
    if (program.empty()) throw ChildError("cannot start a program without a name");
    if (options_.in == ChildStream::ToOutput || options_.in == ChildStream::ToError ||
        options_.out == ChildStream::ToOutput || options_.err == ChildStream::ToError ||
        (options_.out == ChildStream::ToError && options_.err == ChildStream::ToOutput))
        throw ChildError("cannot start " + program + ": a stream sent where it cannot go");

    std::vector<std::string> argText{program};
    argText.insert(argText.end(), options_.args.begin(), options_.args.end());
    std::vector<char*> argv = pointers(argText);
    std::vector<std::string> envText = environmentFor(options_);
    std::vector<char*> envp = pointers(envText);

    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (options_.in == ChildStream::Pipe) makePipe(inRead, inWrite, program);
    if (options_.out == ChildStream::Pipe) makePipe(outRead, outWrite, program);
    if (options_.err == ChildStream::Pipe) makePipe(errRead, errWrite, program);

    SpawnSetup setup;
    posix_spawn_file_actions_t* actions = &setup.actions;
    auto route = [&](ChildStream how, int target, int pipeEnd, int nullMode) {
        switch (how) {
        case ChildStream::Pipe:
            posix_spawn_file_actions_adddup2(actions, pipeEnd, target);
            break;
        case ChildStream::Null:
            posix_spawn_file_actions_addopen(actions, target, "/dev/null", nullMode, 0);
            break;
        case ChildStream::ToOutput:
            posix_spawn_file_actions_adddup2(actions, 1, target);
            break;
        case ChildStream::ToError:
            posix_spawn_file_actions_adddup2(actions, 2, target);
            break;
        case ChildStream::Inherit:
            break;
        }
    };
    route(options_.in, 0, inRead.fd, O_RDONLY);
    // A stream sent to the other one follows it, so the other is set first.
    if (options_.out == ChildStream::ToError) {
        route(options_.err, 2, errWrite.fd, O_WRONLY);
        route(options_.out, 1, outWrite.fd, O_WRONLY);
    } else {
        route(options_.out, 1, outWrite.fd, O_WRONLY);
        route(options_.err, 2, errWrite.fd, O_WRONLY);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The child gets its three streams and nothing else of this process,
    // whatever a library here opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(actions, 3);
#endif

    // Default handling of every signal and none blocked, whatever this
    // process ignores or blocks.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options_.ownProcessGroup) {
        posix_spawnattr_setpgroup(&setup.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    pid_t pid = -1;
    const int rc = options_.searchPath
                       ? ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data())
                       : ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (rc != 0) throw ChildError("cannot start " + program + ": " + reason(rc));
    pid_ = pid;
    in_ = inWrite.release();
    out_ = outRead.release();
    err_ = errRead.release();
    // The child's ends close with the Fd objects; from here a failure must
    // also end the child.
    try {
        for (int fd : {in_, out_, err_})
            if (fd >= 0) setNonBlocking(fd, program);
        if (options_.processDescriptor) {
            // No such call (before Linux 5.3), or one a sandbox refuses:
            // waitExit then looks for the end with waitpid.
            exitFd_ = pidfdOpen(pid_);
            if (exitFd_ < 0 && errno != ENOSYS && errno != EPERM)
                throw ChildError("cannot watch " + program + ": no process descriptor: " + reason(errno));
        }
    } catch (...) {
        kill();
        closeAll();
        throw;
    }
}

ChildProcess::~ChildProcess() {
    kill();
    closeAll();
}

void ChildProcess::closeAll() {
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
    closeFd(exitFd_);
}

std::size_t ChildProcess::writeSome(const char* data, std::size_t size) {
    if (in_ < 0) throw ChildError("cannot write to " + options_.program + ": its input is closed");
    if (size == 0) return 0;
    // MSG_NOSIGNAL does not apply to pipes: a child that has gone away must
    // give EPIPE here, not end this process, so SIGPIPE is blocked around
    // the write and a SIGPIPE it raised is taken before the mask returns.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t n;
    do {
        n = ::write(in_, data, size);
    } while (n < 0 && errno == EINTR);
    const int e = errno;
    if (n < 0 && e == EPIPE && !sigismember(&old, SIGPIPE)) {
        const timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (e == EAGAIN || e == EWOULDBLOCK) return 0;
    throw ChildError("cannot write to " + options_.program + ": " + reason(e));
}

bool ChildProcess::writeAll(const std::string& bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        done += writeSome(bytes.data() + done, bytes.size() - done);
        if (done == bytes.size()) break;
        pollfd fd{in_, POLLOUT, 0};
        const int ready = ::poll(&fd, 1, millisLeft(deadline));
        if (ready < 0 && errno != EINTR) throw ChildError("cannot wait to write to " + options_.program + ": " + reason(errno));
        if (ready == 0) return false;
    }
    return true;
}

void ChildProcess::closeInput() { closeFd(in_); }

ChildProcess::Read ChildProcess::readOutput(std::string& into) { return readInto(out_, &into); }

ChildProcess::Read ChildProcess::readError(std::string& into) { return readInto(err_, &into); }

ChildProcess::Ready ChildProcess::waitReadable(Clock::time_point deadline, int extraFd) {
    Ready ready;
    for (;;) {
        pollfd fds[3];
        nfds_t n = 0;
        const nfds_t none = 3;
        const nfds_t outAt = out_ >= 0 ? n : none;
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        const nfds_t errAt = err_ >= 0 ? n : none;
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        const nfds_t extraAt = extraFd >= 0 ? n : none;
        if (extraFd >= 0) fds[n++] = {extraFd, POLLIN, 0};
        if (n == 0) return ready;
        const int count = ::poll(fds, n, millisLeft(deadline));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw ChildError("cannot wait for " + options_.program + ": " + reason(errno));
        // A wait longer than one poll takes is waited out in turns.
        if (count == 0 && Clock::now() < deadline) continue;
        ready.output = outAt != none && fds[outAt].revents != 0;
        ready.error = errAt != none && fds[errAt].revents != 0;
        ready.extra = extraAt != none && fds[extraAt].revents != 0;
        return ready;
    }
}

void ChildProcess::signal(int number) {
    if (pid_ > 0 && !exit_) ::kill(pid_, number);
}

std::optional<int> ChildProcess::tryWait() {
    if (exit_ || pid_ <= 0) return exit_;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid_) {
        exit_ = decodeStatus(status);
        closeFd(exitFd_);
    } else if (done < 0) {
        // Reaped elsewhere (SIGCHLD ignored, or another waitpid): the code
        // is lost; the child is gone all the same.
        const int e = errno;
        exit_ = 128 + SIGKILL;
        closeFd(exitFd_);
        throw ChildError("cannot learn how " + options_.program + " ended: " + reason(e));
    }
    return exit_;
}

std::optional<int> ChildProcess::waitExit(Clock::time_point deadline, std::string* out, std::string* err) {
    // Without a process descriptor the end is looked for again after a
    // bounded pause that grows from 1 ms to 50 ms.
    int pause = 1;
    for (;;) {
        if (tryWait()) return exit_;
        const int left = millisLeft(deadline);
        if (left == 0) return std::nullopt;
        pollfd fds[3];
        nfds_t n = 0;
        if (exitFd_ >= 0) fds[n++] = {exitFd_, POLLIN, 0};
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        int wait = left;
        if (exitFd_ < 0) {
            wait = left < 0 ? pause : std::min(left, pause);
            pause = std::min(pause * 2, 50);
        }
        const int count = ::poll(fds, n, wait);
        if (count < 0 && errno != EINTR) throw ChildError("cannot wait for " + options_.program + ": " + reason(errno));
        for (nfds_t i = 0; count > 0 && i < n; ++i) {
            if (fds[i].revents == 0 || fds[i].fd == exitFd_) continue;
            if (fds[i].fd == out_) readInto(out_, out);
            else readInto(err_, err);
        }
    }
}

int ChildProcess::kill() {
    if (pid_ <= 0) return exit_.value_or(128 + SIGKILL);
    try {
        if (tryWait()) return *exit_;
    } catch (const ChildError&) {
        return *exit_;
    }
    // The group goes with it: helpers the child started itself must not
    // outlive it holding a port or a pipe.
    if (options_.ownProcessGroup) ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    exit_ = done == pid_ ? decodeStatus(status) : 128 + SIGKILL;
    closeFd(exitFd_);
    return *exit_;
}

}  // namespace client
