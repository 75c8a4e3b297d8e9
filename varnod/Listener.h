// The socket varnod serves its clients on: bound at a path (its folder made
// when missing, the socket of a varnod that has ended replaced), or handed
// over by systemd (socket activation); and who owns it, which says who may
// connect.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

#include "varnod/PeerCheck.h"

namespace varnod {

class Listener {
public:
    struct Setup {
        std::string path;
        std::string group;   // the socket's group by name; empty: the process's own
        mode_t mode = 0600;  // the socket file's permissions
    };
    // Throws std::runtime_error saying what failed: the path too long, a
    // varnod already serving there, a file that is no socket in the way.
    static Listener bind(const Setup& setup);
    // The listening socket systemd passed (LISTEN_PID and LISTEN_FDS, which
    // are then removed from the environment so the driver does not see
    // them); nothing when none was passed. Throws when the one passed is
    // not a listening Unix stream socket.
    static std::optional<Listener> inherited();

    Listener(Listener&& other) noexcept;
    Listener& operator=(Listener&&) = delete;
    Listener(const Listener&) = delete;
    // Closes the socket; removes the path when this process bound it.
    ~Listener();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool activated() const { return !bound_; }
    // The socket file's owner and group, read when it was set up.
    const SocketOwner& owner() const { return owner_; }

    // A waiting connection (non-blocking, closed on exec), or -1 when none
    // waits. Throws when accepting fails for another reason than that.
    int accept();

private:
    Listener(int fd, std::string path, bool bound);

    int fd_ = -1;
    std::string path_;
    bool bound_ = false;
    SocketOwner owner_;
};

}  // namespace varnod
