// One client's connection: its bytes cut into commands as the driver's own
// reader cuts its standard input, and the driver's messages waiting to be
// sent to it, never more than a bound, so that a client that stops reading
// holds up no one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/CommandFramer.h"
#include "varnod/PeerCheck.h"

namespace varnod {

class Client {
public:
    // More than this waiting for a client cuts it off.
    static constexpr std::size_t kOutputBound = std::size_t(1) << 20;

    // Takes fd (non-blocking) over.
    Client(std::uint64_t number, int fd, Peer peer);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::uint64_t number() const { return number_; }
    int fd() const { return fd_; }
    const Peer& peer() const { return peer_; }
    // "client 3 (pid 1234, user 1000)", for varnod's own lines.
    std::string name() const;

    using OnCommand = std::function<void(const std::string& text)>;
    using OnOverlong = std::function<void(const std::string& held)>;
    // Reads what the connection holds now, at most a round's worth so that
    // one busy client does not starve the others, and hands on each command
    // text (control bytes dropped) and each command given up as too long.
    // False when the connection failed; at the end of its input reading
    // stops and inputEnded() says so.
    bool receive(const OnCommand& onCommand, const OnOverlong& onOverlong);
    // After its quit, or the end of its input, nothing more is read.
    void stopReading() { reading_ = false; }
    bool reading() const { return reading_; }
    // It closed its end for writing: it reads the answers to what it sent.
    bool inputEnded() const { return inputEnded_; }

    enum class Sent { Ok, OverBound, Failed };
    // Queues bytes for the client and writes what the socket takes at once.
    // OverBound (nothing queued) when more than the bound would wait; the
    // client is then to be cut off, as after Failed.
    Sent send(const std::string& bytes);
    // The same, but written with what follows (flush()) unless a good deal
    // waits already: the messages of one round go out in one write.
    Sent queue(const std::string& bytes);
    // queue() for an answer of varnod's own, which alone may be longer than
    // the bound (the units of every TCU): refused only when what waits
    // already passes the bound, so a client holds at most one such answer
    // beyond it.
    Sent queueAnswer(const std::string& bytes);
    // Writes what the socket takes now; false when the connection failed.
    bool flush();
    std::size_t waiting() const { return out_.size() - sent_; }
    // Bytes were queued since the last write.
    bool due() const { return due_; }

private:
    Sent append(const std::string& bytes);

    std::uint64_t number_;
    int fd_;
    Peer peer_;
    protocol::CommandFramer framer_;
    std::string out_;
    std::size_t sent_ = 0;
    bool due_ = false;
    bool reading_ = true;
    bool inputEnded_ = false;
};

}  // namespace varnod
