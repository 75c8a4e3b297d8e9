#include "client/DriverProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/DriverError.h"

extern char** environ;

namespace client {

namespace {

int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Appends what fd has now; false once it has ended.
bool readSome(int fd, std::string& into) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

DriverProcess::DriverProcess(const std::string& program, const std::vector<std::string>& args) : program_(program) {
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argText) argv.push_back(text.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw DriverError(std::string("cannot make a pipe: ") + std::strerror(errno));
    if (::pipe2(out, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        throw DriverError(std::string("cannot make a pipe: ") + std::strerror(e));
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        throw DriverError(std::string("cannot make a pipe: ") + std::strerror(e));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Default handling of the signals the host catches or ignores, no
    // blocked signals, and a process group of its own.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        throw DriverError("cannot start " + program + ": " + std::strerror(rc));
    }
    pid_ = pid;
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    ::fcntl(err_, F_SETFL, ::fcntl(err_, F_GETFL) | O_NONBLOCK);
}

DriverProcess::~DriverProcess() {
    if (!exit_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
}

void DriverProcess::write(const std::string& bytes) {
    if (in_ < 0) throw DriverError("the driver's input is closed");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL does not apply to pipes: a driver that has gone away
        // must give EPIPE here, not end the host, so SIGPIPE is blocked
        // around the write.
        sigset_t pipeSet, old;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
        const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
        const int e = errno;
        if (n < 0 && e == EPIPE) {
            // Take the pending SIGPIPE before unblocking it.
            const timespec zero{0, 0};
            sigtimedwait(&pipeSet, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (n < 0) {
            if (e == EINTR) continue;
            throw DriverError(std::string("cannot write to the driver: ") + std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
}

void DriverProcess::closeInput() { closeFd(in_); }

DriverProcess::Wake DriverProcess::read(Clock::time_point deadline, int interruptFd, std::string& out, std::string& err) {
    for (;;) {
        if (out_ < 0) return Wake::Ended;
        pollfd fds[3];
        nfds_t n = 0;
        fds[n++] = {out_, POLLIN, 0};
        const nfds_t errIndex = err_ >= 0 ? n : 99;
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        const nfds_t intIndex = interruptFd >= 0 ? n : 99;
        if (interruptFd >= 0) fds[n++] = {interruptFd, POLLIN, 0};
        const int ready = ::poll(fds, n, millisLeft(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw DriverError(std::string("cannot wait for the driver: ") + std::strerror(errno));
        }
        if (ready == 0) return Wake::TimedOut;
        bool got = false;
        if (errIndex != 99 && fds[errIndex].revents != 0) {
            if (!readSome(err_, err)) closeFd(err_);
            got = true;
        }
        if (fds[0].revents != 0) {
            if (!readSome(out_, out)) {
                closeFd(out_);
                // What the driver still said on its way out belongs with it.
                if (err_ >= 0) {
                    while (readSome(err_, err)) {
                        pollfd e{err_, POLLIN, 0};
                        if (::poll(&e, 1, 100) <= 0) break;
                    }
                }
                return Wake::Ended;
            }
            got = true;
        }
        if (got) return Wake::Data;
        if (intIndex != 99 && fds[intIndex].revents != 0) return Wake::Interrupted;
    }
}

int DriverProcess::finish(std::chrono::milliseconds bound) {
    if (exit_) return *exit_;
    const auto deadline = Clock::now() + bound;
    std::string out, err;
    // The driver's output closes when it ends.
    while (out_ >= 0 && read(deadline, -1, out, err) != Wake::TimedOut) {
        out.clear();
        err.clear();
    }
    if (out_ >= 0) ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            status = 0;
            break;
        }
    }
    exit_ = decodeStatus(status);
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
    return *exit_;
}

}  // namespace client
