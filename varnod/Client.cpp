#include "varnod/Client.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace varnod {

namespace {

// What one round reads from one client at most.
constexpr std::size_t kRoundBytes = 64 * 1024;
// Output memory a client keeps between messages.
constexpr std::size_t kKeptCapacity = 64 * 1024;
// Queued output beyond this is written at once, without waiting for the
// round's end.
constexpr std::size_t kWriteAt = 16 * 1024;

}  // namespace

Client::Client(std::uint64_t number, int fd, Peer peer) : number_(number), fd_(fd), peer_(std::move(peer)) {}

Client::~Client() {
    if (fd_ >= 0) ::close(fd_);
}

std::string Client::name() const {
    return "client " + std::to_string(number_) + " (pid " + std::to_string(peer_.pid) + ", user " +
           std::to_string(peer_.uid) + ")";
}

bool Client::receive(const OnCommand& onCommand, const OnOverlong& onOverlong) {
    char buffer[16384];
    std::size_t taken = 0;
    while (reading_ && taken < kRoundBytes) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            taken += static_cast<std::size_t>(n);
            framer_.feed(buffer, static_cast<std::size_t>(n), onCommand, onOverlong);
            // A short read took all there was; its end, if it came, the
            // next round's poll tells.
            if (static_cast<std::size_t>(n) < sizeof buffer) return true;
            continue;
        }
        if (n == 0) {
            reading_ = false;
            inputEnded_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

Client::Sent Client::send(const std::string& bytes) {
    const Sent queued = queue(bytes);
    if (queued != Sent::Ok) return queued;
    return flush() ? Sent::Ok : Sent::Failed;
}

Client::Sent Client::queue(const std::string& bytes) {
    if (waiting() + bytes.size() > kOutputBound) return Sent::OverBound;
    return append(bytes);
}

Client::Sent Client::queueAnswer(const std::string& bytes) {
    if (waiting() > kOutputBound) return Sent::OverBound;
    return append(bytes);
}

Client::Sent Client::append(const std::string& bytes) {
    if (sent_ > 0 && sent_ >= out_.size() / 2) {
        out_.erase(0, sent_);
        sent_ = 0;
    }
    out_ += bytes;
    due_ = true;
    if (waiting() < kWriteAt) return Sent::Ok;
    return flush() ? Sent::Ok : Sent::Failed;
}

bool Client::flush() {
    due_ = false;
    while (sent_ < out_.size()) {
        const ssize_t n = ::send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    // A client that fell behind once does not keep the memory it needed.
    if (out_.capacity() > kKeptCapacity) std::string().swap(out_);
    out_.clear();
    sent_ = 0;
    return true;
}

}  // namespace varnod
