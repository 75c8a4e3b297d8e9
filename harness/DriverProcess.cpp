#include "harness/DriverProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harness {

namespace {

int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

void makePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Appends what fd has now; false when it has ended.
bool readSome(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN;
    }
}

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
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

}  // namespace

DriverProcess::DriverProcess(const std::string& program, const std::map<std::string, std::string>& env,
                             const std::vector<std::string>& args) {
    // A driver that ends early must not end its host with SIGPIPE: a write
    // to it fails with EPIPE instead, and says so.
    static const bool sigpipeIgnored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)sigpipeIgnored;

    // Everything the child needs is built before the spawn.
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto eq = text.find('=');
        if (eq != std::string::npos)
            environment[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : env)
        environment[key] = value;
    std::vector<std::string> envText;
    for (auto& [key, value] : environment)
        envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child starts with default signal handling whatever the test set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    startedAt_ = Clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        throw std::system_error(rc, std::generic_category(), "posix_spawn " + program);
    }
    pid_ = pid;
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    ::fcntl(err_, F_SETFL, ::fcntl(err_, F_GETFL) | O_NONBLOCK);
}

DriverProcess::~DriverProcess() {
    finish();
    closeFd(out_);
    closeFd(err_);
}

void DriverProcess::finish() {
    closeStdin();
    if (!waitExit(std::chrono::seconds(10)))
        kill();
    drainStderr();
}

void DriverProcess::kill() {
    if (pid_ <= 0 || exit_)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exit_ = -SIGKILL;
}

bool DriverProcess::quit(std::chrono::milliseconds bound) {
    if (in_ >= 0) {
        try {
            send(R"({"cmd":"quit"})");
        } catch (const std::exception&) {
            // The driver has gone already; its exit is collected below.
        }
    }
    closeStdin();
    if (waitExit(bound))
        return true;
    kill();
    return false;
}

void DriverProcess::send(const std::string& json) {
    sendRaw(json + "\x02");
}

void DriverProcess::sendRaw(const std::string& bytes) {
    if (in_ < 0)
        throw std::runtime_error("DriverProcess: standard input already closed");
    std::size_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (done < bytes.size()) {
        const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd fd{in_, POLLOUT, 0};
            if (::poll(&fd, 1, millisLeft(deadline)) <= 0)
                throw std::runtime_error("DriverProcess: standard input stays full");
            continue;
        }
        throw std::system_error(errno, std::generic_category(), "DriverProcess: write to standard input");
    }
}

void DriverProcess::closeStdin() {
    closeFd(in_);
}

bool DriverProcess::fill(Clock::time_point deadline) {
    for (;;) {
        pollfd fds[2];
        int count = 0;
        if (out_ >= 0)
            fds[count++] = {out_, POLLIN, 0};
        if (err_ >= 0)
            fds[count++] = {err_, POLLIN, 0};
        if (out_ < 0)
            return false;
        const int ready = ::poll(fds, static_cast<nfds_t>(count), millisLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        bool gotOutput = false;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == err_) {
                if (!readSome(err_, errBuffer_))
                    closeFd(err_);
            } else {
                const std::size_t before = outBuffer_.size();
                const bool open = readSome(out_, outBuffer_);
                gotOutput = outBuffer_.size() > before;
                if (!open) {
                    closeFd(out_);
                    return gotOutput;
                }
            }
        }
        if (gotOutput)
            return true;
    }
}

void DriverProcess::drainStderr() {
    while (err_ >= 0) {
        const std::size_t before = errBuffer_.size();
        if (!readSome(err_, errBuffer_))
            closeFd(err_);
        else if (errBuffer_.size() == before)
            break;  // nothing more for now
    }
}

std::optional<std::string> DriverProcess::nextRaw(std::chrono::milliseconds bound) {
    return nextRaw(Clock::now() + bound);
}

std::optional<std::string> DriverProcess::nextRaw(Clock::time_point deadline) {
    for (;;) {
        const auto nul = outBuffer_.find('\0');
        if (nul != std::string::npos) {
            std::string message = outBuffer_.substr(0, nul);
            outBuffer_.erase(0, nul + 1);
            return message;
        }
        if (!fill(deadline))
            return std::nullopt;
    }
}

std::optional<std::string> DriverProcess::nextText(Clock::time_point deadline) {
    for (;;) {
        std::optional<std::string> raw = nextRaw(deadline);
        if (!raw)
            return raw;
        std::string text = trimmed(*raw);
        if (!text.empty())
            return text;
    }
}

jsonx::json DriverProcess::next(std::chrono::milliseconds bound) {
    std::optional<std::string> raw = nextRaw(bound);
    if (!raw) {
        std::string seen;
        for (const jsonx::json& message : history_)
            seen += "\n  " + message.dump();
        throw std::runtime_error("DriverProcess: no message within " + std::to_string(bound.count()) +
                                 " ms; seen so far:" + seen + "\n  pending output: \"" + outBuffer_ +
                                 "\"\n  standard error: " + stderrText());
    }
    jsonx::json message = jsonx::json::parse(trimmed(*raw));
    history_.push_back(message);
    return message;
}

jsonx::json DriverProcess::waitForEvent(const std::string& event, std::chrono::milliseconds bound) {
    return waitFor([&](const jsonx::json& m) { return m.find("info").find("event").text() == event; }, bound);
}

jsonx::json DriverProcess::waitForId(const std::string& id, std::chrono::milliseconds bound) {
    return waitFor(
        [&](const jsonx::json& m) {
            if (m.find("id").kind() != jsonx::json::String || m.find("id").text() != id)
                return false;
            return m.find("info").kind() == jsonx::json::Undefined &&
                   m.find("monitor").kind() == jsonx::json::Undefined &&
                   m.find("progress").kind() == jsonx::json::Undefined;
        },
        bound);
}

std::optional<int> DriverProcess::waitExit(std::chrono::milliseconds bound) {
    if (exit_ || pid_ <= 0)
        return exit_;
    const auto deadline = Clock::now() + bound;
    const int pidfd = pidfdOpen(pid_);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        if (Clock::now() >= deadline)
            break;
        // Wait for the exit itself, or for output that must be drained so
        // the child never blocks on a full pipe.
        pollfd fds[3];
        int count = 0;
        if (pidfd >= 0)
            fds[count++] = {pidfd, POLLIN, 0};
        if (out_ >= 0)
            fds[count++] = {out_, POLLIN, 0};
        if (err_ >= 0)
            fds[count++] = {err_, POLLIN, 0};
        // Without a pid descriptor (old kernels) the exit is looked for
        // again after a short bounded wait.
        const int wait = pidfd >= 0 ? millisLeft(deadline) : std::min(millisLeft(deadline), 20);
        const int ready = ::poll(fds, static_cast<nfds_t>(count), wait);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < count && ready > 0; ++i) {
            if (fds[i].revents == 0 || fds[i].fd == pidfd)
                continue;
            if (fds[i].fd == out_) {
                if (!readSome(out_, outBuffer_))
                    closeFd(out_);
            } else if (!readSome(err_, errBuffer_)) {
                closeFd(err_);
            }
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return exit_;
}

std::string DriverProcess::stderrText() {
    drainStderr();
    return errBuffer_;
}

}  // namespace harness
