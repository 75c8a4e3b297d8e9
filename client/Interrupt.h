// SIGINT and SIGTERM turned into a readable descriptor, so that a program
// waiting on the driver wakes up and quits it cleanly (releasing the serial
// ports) instead of dying with the driver still holding them. The hang-up
// of a descriptor the program writes to (a pipe whose reader has gone) can
// wake it the same way.
#pragma once

namespace client {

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
    // up (and stays readable).
    int fd() const;
    // The first signal that arrived, else SIGPIPE for a watched descriptor
    // that has hung up, else 0.
    int signal() const;

private:
    int poller_ = -1;  // the signals' pipe and the watched descriptors
    int watched_ = -1;
};

}  // namespace client
