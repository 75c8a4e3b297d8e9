#include "varnod/PeerCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>

namespace varnod {

Peer peerOf(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        throw std::runtime_error(std::string("cannot read the peer's credentials: ") + std::strerror(errno));
    Peer peer;
    peer.pid = cred.pid;
    peer.uid = cred.uid;
    peer.gid = cred.gid;
    // The supplementary groups as they were when the peer connected; a
    // group such as dialout is rarely anyone's primary one.
    std::vector<gid_t> groups(64);
    for (;;) {
        socklen_t bytes = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &bytes) == 0) {
            groups.resize(bytes / sizeof(gid_t));
            break;
        }
        if (errno == ERANGE && bytes > groups.size() * sizeof(gid_t)) {
            groups.resize(bytes / sizeof(gid_t));
            continue;
        }
        // A kernel without SO_PEERGROUPS: the primary group alone counts.
        groups.clear();
        break;
    }
    peer.groups = std::move(groups);
    return peer;
}

std::string refusal(const Peer& peer, const SocketOwner& owner) {
    if (peer.uid == owner.uid) return {};
    if (peer.gid == owner.gid) return {};
    if (std::find(peer.groups.begin(), peer.groups.end(), owner.gid) != peer.groups.end()) return {};
    return "user " + std::to_string(peer.uid) + " is neither the owner (user " + std::to_string(owner.uid) +
           ") nor in the group (" + std::to_string(owner.gid) + ") of the socket";
}

}  // namespace varnod
