/*
 * Carries the driver's protocol over a non-blocking Unix stream socket to varnod. connectSocket
 * makes the descriptor, which the HubConnection then owns; fd_ is -1 once closed. writeSome and
 * readSome do one step without waiting, and write and read repeat them around poll until done or
 * out of time. finish drains the connection after a quit and closes it. connectToHub picks the
 * socket, and tells "no varnod runs" from a real failure by errno.
 */
#include "client/HubConnection.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "client/DriverError.h"
#include "client/HubPath.h"

namespace client {

namespace {

// The timeout for poll: -1 waits without limit, 0 returns at once when the deadline has passed.
// Long waits are cut to 1000 seconds, so 9,000,000 ms left gives 1,000,000 and read polls again
// for the rest.
int millisLeft(HubConnection::Clock::time_point deadline) {
    if (deadline == HubConnection::Clock::time_point::max()) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - HubConnection::Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

// A connected socket, or -1 with errno set.
int connectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the memcpy below copies too: with
    // Linux's 108-byte sun_path, 107 characters is the longest.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The socket still blocks during connect, so the outcome is final when connect returns;
    // O_NONBLOCK is set only afterwards.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // close may change errno, and the callers choose their message or the next candidate by
        // it.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

DriverError connectFailure(const std::string& path, int e) {
    std::string text = "cannot connect to varnod at " + path + ": " + std::strerror(e);
    if (e == EACCES) text += " (the socket is for its owner and group; the system's for the group dialout)";
    if (e == ECONNREFUSED) text += " (no varnod serves it)";
    return DriverError(text);
}

}  // namespace

HubConnection::HubConnection(const std::string& path) : path_(path) {
    fd_ = connectSocket(path);
    if (fd_ < 0) throw connectFailure(path, errno);
}

HubConnection::~HubConnection() { close(); }

void HubConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close harmless: the destructor calls it again after finish, when the number
    // may already belong to another file.
    fd_ = -1;
}

std::size_t HubConnection::writeSome(const char* data, std::size_t size) {
    if (fd_ < 0) throw DriverError("the connection to varnod is closed");
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would end the host by default.
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // A full send buffer is no failure: 0 tells write to poll until there is room.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw DriverError(std::string("cannot write to varnod: ") + std::strerror(errno));
    }
}

void HubConnection::write(const std::string& bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The socket may take a part only: of 10 bytes with 4 taken, the next turn sends from
        // offset 4.
        done += writeSome(bytes.data() + done, bytes.size() - done);
        if (done == bytes.size()) return;
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, millisLeft(deadline));
        if (ready < 0 && errno != EINTR) throw DriverError(std::string("cannot wait for varnod: ") + std::strerror(errno));
        // Earlier turns may have sent part of bytes, so the stream can end in the middle of a
        // command after this error.
        if (ready == 0) throw DriverError("varnod took no command for too long");
    }
}

HubConnection::Read HubConnection::readSome(std::string& into) {
    if (fd_ < 0) return Read::Ended;
    char buffer[65536];
    bool got = false;
    // At most 16 reads of 64 KiB, 1 MiB in all, so a varnod that keeps sending cannot hold the
    // caller here.
    for (int round = 0; round < 16; ++round) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            got = true;
            // A short read took all there was: no second call to hear so.
            if (static_cast<std::size_t>(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The end, or a connection reset: what came before it still counts.
        if (got) break;
        // Reached only when this call read nothing. After data the socket stays open, and the next
        // call meets the end.
        close();
        return Read::Ended;
    }
    return got ? Read::Data : Read::Empty;
}

HubConnection::Wake HubConnection::read(Clock::time_point deadline, int interruptFd, std::string& out) {
    for (;;) {
        if (fd_ < 0) return Wake::Ended;
        pollfd fds[2] = {{fd_, POLLIN, 0}, {interruptFd, POLLIN, 0}};
        const int ready = ::poll(fds, interruptFd >= 0 ? 2 : 1, millisLeft(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw DriverError(std::string("cannot wait for varnod: ") + std::strerror(errno));
        }
        // A wait longer than one poll takes is waited out in turns.
        if (ready == 0 && Clock::now() >= deadline) return Wake::TimedOut;
        if (ready == 0) continue;
        // Any event counts, not just POLLIN: a hang-up or error must reach readSome too, which
        // finds the end and closes. Ignored, it would make poll return at once again and again.
        if (fds[0].revents != 0) {
            switch (readSome(out)) {
            case Read::Data:
                return Wake::Data;
            case Read::Ended:
                return Wake::Ended;
            case Read::Empty:
                break;
            }
        }
        // Tested after the socket, so data that has arrived is delivered before the interrupt.
        if (interruptFd >= 0 && fds[1].revents != 0) return Wake::Interrupted;
    }
}

int HubConnection::finish(std::chrono::milliseconds bound) {
    // One deadline covers the whole drain; each message does not start the bound anew.
    const auto deadline = Clock::now() + bound;
    std::string dropped;
    while (fd_ >= 0 && read(deadline, -1, dropped) == Wake::Data) dropped.clear();
    // Also closes when the bound ran out before varnod closed its side.
    close();
    return 0;
}

std::unique_ptr<HubConnection> connectToHub(const std::optional<std::string>& path) {
    // A named path has no fallback: its failure reaches the caller as DriverError.
    if (path) return std::make_unique<HubConnection>(*path);
    for (const std::string& candidate : hubPaths()) {
        const int fd = connectSocket(candidate);
        if (fd < 0) {
            // No socket, or one left by a varnod that has ended.
            if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR) continue;
            throw connectFailure(candidate, errno);
        }
        // The constructor taking a descriptor is private, out of make_unique's reach; the new
        // object takes over fd.
        return std::unique_ptr<HubConnection>(new HubConnection(candidate, fd));
    }
    return nullptr;
}

}  // namespace client
