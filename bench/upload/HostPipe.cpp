/*
 * Starts a child process with its standard input and output on two pipes and exchanges delimited
 * messages with it. The constructor spawns the child, send() writes a whole command, and next()
 * collects output in buffer_ until a full message is there. The destructor asks the child to quit,
 * waits for it within a bound and reaps it, so no child outlives its object.
 */
#include "bench/upload/HostPipe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchupload {

namespace {

// A deadline already passed gives 0, because poll() takes a negative timeout as waiting without
// end. Less than 1 ms left also becomes 0, which makes poll() check once and return.
int millisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

HostPipe::HostPipe(const std::string& program, const std::map<std::string, std::string>& env) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps our pipe ends out of the child; holding the write end of its own input,
    // it would never see that input end. The dup2 copies on 0 and 1 lose the flag and stay open.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");

    // The benchmark's environment, with env's entries added or replaced.
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        // Splits at the first '=' only, so "A=b=c" gives key A and value "b=c"; an entry without
        // '=' is left out.
        if (eq != std::string::npos)
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : env)
        all[key] = value;
    std::vector<std::string> texts;
    for (const auto& [key, value] : all)
        texts.push_back(key + "=" + value);
    // The pointers lead into the strings of texts, so texts must be complete before they are taken
    // and must live until the spawn.
    std::vector<char*> envp;
    for (std::string& t : texts)
        envp.push_back(t.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const int rc = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
    // Our copies of the child's ends are closed next; while we held the write end of its output,
    // out_ would never report end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // The destructor does not run when a constructor throws, so our pipe ends are closed here.
    // posix_spawn returns its error number, hence rc and not errno.
    if (rc != 0) {
        ::close(in_);
        ::close(out_);
        throw std::system_error(rc, std::generic_category(), "posix_spawn " + program);
    }
}

HostPipe::~HostPipe() {
    // An exception leaving a destructor would end the program.
    try {
        send(R"({"cmd":"quit"})");
    } catch (const std::exception&) {
        // The driver is gone already; it is reaped below.
    }
    ::close(in_);
    // Bounded wait for the driver to end after quit, then kill it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool outputEnded = false;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // waitpid gives 0 while the child still runs; an error other than EINTR means there is
        // nothing to wait for.
        if (r == pid_ || (r < 0 && errno != EINTR))
            break;
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        // Wait on the driver's output, which closes when the driver ends;
        // after that only the exit itself is left to wait for.
        pollfd p{outputEnded ? -1 : out_, POLLIN, 0};
        // poll() ignores a negative descriptor, so after the end of output this is a 10 ms sleep.
        // Until then output is read and dropped, so that a full pipe cannot keep the child from
        // exiting.
        if (::poll(&p, 1, outputEnded ? 10 : 100) > 0) {
            char sink[4096];
            if (::read(out_, sink, sizeof sink) <= 0)
                outputEnded = true;
        }
    }
    ::close(out_);
}

void HostPipe::send(const std::string& json) {
    const std::string framed = json + "\x02";
    std::size_t done = 0;
    while (done < framed.size()) {
        // A write may take only part: if 4 of 11 bytes go out, the next one starts at offset 4.
        const ssize_t n = ::write(in_, framed.data() + done, framed.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "write to the driver");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> HostPipe::next(Clock::time_point deadline) {
    for (;;) {
        // The buffer is searched before waiting, since one read can bring several messages; those
        // already here are returned even after the deadline.
        const auto nul = buffer_.find('\0');
        if (nul != std::string::npos) {
            std::string message = buffer_.substr(0, nul);
            buffer_.erase(0, nul + 1);
            const auto first = message.find_first_not_of(" \t\r\n");
            if (first == std::string::npos)
                continue;
            // For " {}\n" first is 1 and the last index 2, so 2 characters are kept.
            return message.substr(first, message.find_last_not_of(" \t\r\n") - first + 1);
        }
        pollfd p{out_, POLLIN, 0};
        const int ready = ::poll(&p, 1, millisUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[65536];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace benchupload
