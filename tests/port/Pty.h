// A pseudo-terminal pair for tests: the test plays the device on the master
// side, the code under test opens the slave by its name.
#pragma once

#include <chrono>
#include <string>

namespace porttest {

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // The slave's device node, e.g. "/dev/pts/4".
    const std::string& slaveName() const { return slave_; }
    // "pts/4": the node below /dev, as sysfs names it.
    std::string devName() const { return slave_.substr(5); }

    void send(const std::string& bytes);
    // Reads until count bytes came or bound passed; returns what came.
    std::string receive(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Reads until the bytes received end with suffix, or bound passed.
    std::string receiveUntil(const std::string& suffix, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // What has arrived so far, without waiting.
    std::string drain();
    // Waits until the slave side has been closed by everyone (the master
    // then reads a hang-up); true when it was seen within bound.
    bool waitSlaveClosed(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The device unplugged: closes the master.
    void hangUp();
    int master() const { return master_; }

private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace porttest
