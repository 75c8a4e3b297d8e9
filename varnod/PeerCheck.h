// Who is at the other end of a client connection (the kernel's word, not
// the client's), and whether they may use the socket: its owner, or a
// member of its group.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace varnod {

struct Peer {
    pid_t pid = -1;
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    std::vector<gid_t> groups;  // supplementary groups
};

// The credentials of the process that connected on fd; throws
// std::runtime_error when the kernel does not give them.
Peer peerOf(int fd);

struct SocketOwner {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};

// Empty when peer may connect; otherwise why not, in words.
std::string refusal(const Peer& peer, const SocketOwner& owner);

}  // namespace varnod
