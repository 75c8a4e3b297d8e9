// A connection to varnod, the driver shared by every program of this PC:
// the driver's own protocol on a Unix stream socket. Non-blocking steps and
// the descriptor serve a host that polls; write and read with deadlines
// serve one that waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/DriverLink.h"

namespace client {

class HubConnection : public DriverLink {
public:

    // Connects to the socket at path. Throws DriverError ("cannot connect
    // to varnod at PATH: reason").
    explicit HubConnection(const std::string& path);
    ~HubConnection() override;
    HubConnection(const HubConnection&) = delete;
    HubConnection& operator=(const HubConnection&) = delete;

    const std::string& path() const { return path_; }
    // The socket, non-blocking; -1 once closed.
    int fd() const { return fd_; }

    // Writes what the socket takes now; 0 when it takes nothing. Throws
    // DriverError when the connection has failed.
    std::size_t writeSome(const char* data, std::size_t size);
    // Writes all of bytes; throws DriverError when the connection failed or
    // took none of it by deadline.
    void write(const std::string& bytes, Clock::time_point deadline) override;

    enum class Read { Data, Empty, Ended };
    // Appends what the socket holds now. Ended: varnod closed the connection.
    Read readSome(std::string& into);

    // Waits until varnod sent something, interruptFd (when >= 0) is
    // readable, or the deadline passed; appends what came to out.
    Wake read(Clock::time_point deadline, int interruptFd, std::string& out);
    Wake read(Clock::time_point deadline, int interruptFd, std::string& out, std::string&) override {
        return read(deadline, interruptFd, out);
    }
    // varnod closes the connection after a quit; until then what comes is
    // read and dropped.
    int finish(std::chrono::milliseconds bound) override;
    bool shared() const override { return true; }
    std::string describe() const override { return "varnod at " + path_; }

    void close();

private:
    friend std::unique_ptr<HubConnection> connectToFirstHub(const std::vector<std::string>& paths);
    HubConnection(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_ = -1;
};

// The connection a host uses when it is to share varnod: to path when one
// is named (throws DriverError when that fails), else to the first of the
// usual sockets (client/HubPath.h) that a varnod answers on. Nothing when
// no varnod runs: no socket, or one that nobody serves any more.
std::unique_ptr<HubConnection> connectToHub(const std::optional<std::string>& path);

// The connection to the first of paths that a varnod answers on; nothing
// when none does. Throws DriverError when one fails otherwise (refused by
// its mode, ...). connectToHub without a path looks through hubPaths().
std::unique_ptr<HubConnection> connectToFirstHub(const std::vector<std::string>& paths);

}  // namespace client
