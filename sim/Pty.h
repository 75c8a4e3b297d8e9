// The master side of a pseudo-terminal whose slave is the TCU's "serial
// port", and a watch on who has the slave open.
//
// The simulator holds one slave descriptor of its own for the pty's whole
// life. A USB serial tty is made anew on every first open; a pty slave is
// not, so the exclusive-use flag a driver sets would outlive its close and
// refuse the next driver (for users without CAP_SYS_ADMIN). Through its own
// descriptor the simulator clears it when the driver has gone.
#pragma once

#include <string>

namespace sim {

class Pty {
public:
    // Opens a new master (non-blocking), puts the slave in raw mode at
    // 115200 baud and starts watching opens and closes of the slave's device
    // node; throws std::runtime_error with the system's reason.
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    int watch() const { return watch_; }   // readable when the slave was opened or closed
    // Empty when opens and closes are watched, else why not.
    const std::string& watchError() const { return watchError_; }
    const std::string& slaveName() const { return slaveName_; }

    // Applies the pending opens (+1) and closes (-1) of the slave by others,
    // in order, to count; calls onZero each time the count drops to 0.
    // inotify merges equal events that follow each other unread (two quick
    // closes read as one), so after a close the count is taken again from
    // the descriptors that processes hold.
    template <class F>
    void takeOpenChanges(int& count, F onZero);
    // Descriptors of the slave that processes hold, ours left out; -1 when
    // they cannot be counted.
    int holders() const;
    // The slave is nobody else's any more: clear its exclusive-use flag and
    // drop input the last user did not read.
    void release();
    // Closes the master: the slave is hung up and its device node goes away.
    void close();
    bool isOpen() const { return master_ >= 0; }
    // After close: a new pair as the constructor makes it (a new slave name).
    void reopen();

private:
    void openPair();
    int readEvents(int* changes, int max);
    int master_ = -1;
    int holder_ = -1;
    int watch_ = -1;
    std::string slaveName_;
    std::string watchError_;
};

template <class F>
void Pty::takeOpenChanges(int& count, F onZero) {
    int changes[64];
    for (;;) {
        int n = readEvents(changes, 64);
        if (n <= 0) return;
        bool closed = false;
        for (int i = 0; i < n; ++i) {
            count += changes[i];
            if (changes[i] >= 0) continue;
            closed = true;
            if (count > 0) continue;
            // Merged opens would make this zero too early.
            const int held = holders();
            if (held > 0) {
                count = held;
            } else {
                count = 0;
                onZero();
            }
        }
        // Merged closes leave the count above what is held.
        if (closed && count > 0 && holders() == 0) {
            count = 0;
            onZero();
        }
    }
}

}  // namespace sim
