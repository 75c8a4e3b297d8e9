// SIGINT and SIGTERM turned into a readable descriptor, so that a program
// waiting on the driver wakes up and quits it cleanly (releasing the serial
// ports) instead of dying with the driver still holding them.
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

    // Readable once a signal has arrived (and stays readable).
    int fd() const;
    // The first signal that arrived, 0 while none has.
    int signal() const;
};

}  // namespace client
