#include "VarnoRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace clitest {

namespace {

using Clock = std::chrono::steady_clock;

int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 1000000 ? 1000000 : static_cast<int>(left);
}

}  // namespace

std::string binDir() { return VARNO_BIN_DIR; }

VarnoRun::VarnoRun(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto eq = text.find('=');
        if (eq != std::string::npos) environment[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : env) environment[key] = value;
    std::vector<std::string> envText;
    for (const auto& [key, value] : environment) envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);

    const std::string program = binDir() + "/varno";
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argText) argv.push_back(text.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    pid_ = pid;
    outFd_ = out[0];
    errFd_ = err[0];
}

VarnoRun::~VarnoRun() {
    if (!exit_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

bool VarnoRun::pump(Clock::time_point deadline) {
    pollfd fds[2];
    nfds_t n = 0;
    if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
    if (n == 0) return false;
    const int ready = ::poll(fds, n, millisLeft(deadline));
    if (ready <= 0) return true;
    for (nfds_t i = 0; i < n; ++i) {
        if (fds[i].revents == 0) continue;
        char buffer[8192];
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            (fds[i].fd == outFd_ ? out_ : err_).append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            int& fd = fds[i].fd == outFd_ ? outFd_ : errFd_;
            ::close(fd);
            fd = -1;
        }
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

bool VarnoRun::waitOut(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!pred(out_)) {
        if (Clock::now() >= deadline || !pump(deadline)) return pred(out_);
    }
    return true;
}

bool VarnoRun::waitErr(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!pred(err_)) {
        if (Clock::now() >= deadline || !pump(deadline)) return pred(err_);
    }
    return true;
}

void VarnoRun::signal(int number) {
    if (!exit_) ::kill(pid_, number);
}

std::optional<int> VarnoRun::waitExit(std::chrono::milliseconds bound) {
    if (exit_) return exit_;
    const auto deadline = Clock::now() + bound;
    // Both streams close when varno ends.
    while (pump(deadline))
        if (Clock::now() >= deadline) return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_;
}

Result varno(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, std::chrono::milliseconds bound) {
    VarnoRun run(args, env);
    Result r;
    const std::optional<int> code = run.waitExit(bound);
    r.code = code ? *code : -1;
    r.out = run.out();
    r.err = run.err();
    return r;
}

}  // namespace clitest
