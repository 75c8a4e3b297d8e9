// SIGINT and SIGTERM turned into a readable descriptor, so that a program
// waiting on the driver wakes up and quits it cleanly (releasing the serial
// ports) instead of dying with the driver still holding them. The hang-up
// of a descriptor the program writes to (a pipe whose reader has gone) can
// wake it the same way.
#pragma once

namespace client {

// What signal() says of a watched descriptor that has hung up: SIGPIPE's
// number, which Windows' headers do not name.
inline constexpr int kHangUpSignal = 13;

class InterruptSignals {
public:
    // Installs the handlers; one object per process at a time.
    InterruptSignals();
    // Puts the previous handlers back.
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // Counts the hang-up of fd (its reader gone, its terminal closed) as an
    // interruption by SIGPIPE. False for a descriptor that cannot hang up
    // (a regular file, /dev/null): nothing is watched then.
    bool watchHangUp(int fd);

    // Readable once a signal has arrived or a watched descriptor has hung
    // up (and stays readable). On Windows a number that the client's waits
    // know, not a descriptor: Ctrl-C, Ctrl-Break and the console's closing
    // count as SIGINT and SIGTERM there.
    int fd() const;
    // The first signal that arrived, else kHangUpSignal for a watched
    // descriptor that has hung up, else 0.
    int signal() const;

private:
    int poller_ = -1;  // the signals' pipe and the watched descriptors
    int watched_ = -1;
};

}  // namespace client
