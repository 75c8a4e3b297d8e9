/*
 * Obtains a listening Unix socket, by making one at a path or by taking the one systemd passed,
 * and then hands out its connections. For a path, the address and group are checked before the
 * file system is touched; then come the folder, the removal of a dead socket, the bind, the group
 * and mode, and last the listen. Whether this process bound the path is remembered with the
 * descriptor, because only then does the destructor remove the file.
 */
#include "varnod/Listener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnod {

namespace {

// The first descriptor systemd passes.
constexpr int kFirstPassedFd = 3;

// Reads errno when called, so a caller that closes a descriptor first has to save errno and put it
// back.
std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The test is >= because the terminating NUL needs a byte too; the copy below takes it along
    // with size() + 1.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path " + (path.empty() ? std::string("(empty)") : path) + ": must be 1 to " +
                                 std::to_string(sizeof address.sun_path - 1) + " bytes long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

gid_t groupId(const std::string& name) {
    // getgrnam returns null both for an error and for an unknown name; errno set to zero
    // beforehand tells the two apart.
    errno = 0;
    const group* entry = ::getgrnam(name.c_str());
    if (!entry) {
        if (errno != 0) throw failure("group " + name);
        throw std::runtime_error("group " + name + ": no such group");
    }
    return entry->gr_gid;
}

// The socket's folder, made for the socket alone when it is missing: only
// the owner gets in, or the owner's group too when the socket is the
// group's as well.
void makeFolder(const std::string& path, mode_t socketMode, gid_t group) {
    const std::size_t slash = path.rfind('/');
    // A bare name lies in the current folder and "/name" in the root, so there is nothing to make.
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = path.substr(0, slash);
    // A socket mode of 0660 has group bits and gives the folder 0750; 0600 gives 0700.
    const mode_t mode = (socketMode & 0070) ? 0750 : 0700;
    if (::mkdir(folder.c_str(), mode) != 0) {
        // A folder that is there already keeps its group and mode. Only the last folder is made:
        // for "/a/b/s" with "/a" missing, mkdir fails with ENOENT and this throws.
        if (errno != EEXIST) throw failure("cannot make the folder " + folder);
        return;
    }
    if (group != static_cast<gid_t>(-1) && ::chown(folder.c_str(), static_cast<uid_t>(-1), group) != 0)
        throw failure("cannot give " + folder + " its group");
    // mkdir took the umask off; a umask of 077 would keep the group out.
    if (::chmod(folder.c_str(), mode) != 0) throw failure("cannot set the mode of " + folder);
}

// A socket left by a varnod that has ended is replaced; one that answers
// belongs to a varnod that is running.
void clearStale(const std::string& path, const sockaddr_un& address) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path counts as something other than
    // a socket and is refused below.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw failure("cannot look at " + path);
    }
    if (!S_ISSOCK(info.st_mode)) throw std::runtime_error(path + " exists and is not a socket; remove it or choose another path");
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) throw failure("socket");
    const bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Saved before the close, which may change errno.
    const int e = errno;
    ::close(probe);
    if (answered) throw std::runtime_error("another varnod serves " + path + " already");
    // A refused connection means that the file has no listener behind it. Any other error, such as
    // missing rights, leaves that open, so the file is kept and the start fails.
    if (e != ECONNREFUSED) {
        errno = e;
        throw failure("cannot tell whether a varnod serves " + path);
    }
    // ENOENT is accepted, since the file being gone is what was wanted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw failure("cannot remove the old socket " + path);
}

SocketOwner ownerOf(const std::string& path) {
    struct stat info {};
    // Without a path, or when it cannot be read, the process's own effective user and group stand
    // in as the owner.
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) return SocketOwner{info.st_uid, info.st_gid};
    return SocketOwner{::geteuid(), ::getegid()};
}

}  // namespace

Listener::Listener(int fd, std::string path, bool bound) : fd_(fd), path_(std::move(path)), bound_(bound) {
    owner_ = ownerOf(path_);
}

Listener::Listener(Listener&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), bound_(other.bound_), owner_(other.owner_) {
    // The object moved from must hold no descriptor and no claim on the path, or its destructor
    // would close the socket and remove the file that the new object uses.
    other.fd_ = -1;
    other.bound_ = false;
}

Listener::~Listener() {
    if (fd_ < 0) return;
    if (bound_) ::unlink(path_.c_str());
    ::close(fd_);
}

Listener Listener::bind(const Setup& setup) {
    const sockaddr_un address = addressOf(setup.path);
    const gid_t group = setup.group.empty() ? static_cast<gid_t>(-1) : groupId(setup.group);
    makeFolder(setup.path, setup.mode, group);
    clearStale(setup.path, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw failure("socket");
    // The file is made with no more rights than it is to have, so no one
    // can connect in the moment before its mode is set.
    const mode_t old = ::umask(0777 & ~setup.mode & 0777);
    // The file appears here. For mode 0660 the mask is 0117, which leaves 0660 of the full 0777.
    // The umask belongs to the whole process, so it is put back at once, whether or not the bind
    // worked.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int e = errno;
    ::umask(old);
    if (bound != 0) {
        ::close(fd);
        errno = e;
        throw failure("cannot bind " + setup.path);
    }
    // From here the object owns the descriptor and the path, so each throw below also closes the
    // socket and removes its file.
    Listener listener(fd, setup.path, true);
    if (group != static_cast<gid_t>(-1) && ::chown(setup.path.c_str(), static_cast<uid_t>(-1), group) != 0)
        throw failure("cannot give " + setup.path + " the group " + setup.group);
    if (::chmod(setup.path.c_str(), setup.mode) != 0) throw failure("cannot set the mode of " + setup.path);
    // Connections are refused until this call, so it comes after the group and mode are in place.
    if (::listen(fd, SOMAXCONN) != 0) throw failure("cannot listen on " + setup.path);
    // The constructor read the owner before the chown, so it is read again to get the group just
    // given.
    listener.owner_ = ownerOf(setup.path);
    return listener;
}

std::optional<Listener> Listener::inherited() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    if (!pid || !fds) return std::nullopt;
    // LISTEN_PID names the process the sockets are meant for. With another pid there, nothing is
    // taken, but the variables are removed all the same.
    const bool ours = std::strtol(pid, nullptr, 10) == static_cast<long>(::getpid());
    const long count = std::strtol(fds, nullptr, 10);
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    if (!ours || count < 1) return std::nullopt;
    if (count > 1) throw std::runtime_error("systemd passed " + std::to_string(count) + " sockets; varnod serves one");
    const int fd = kFirstPassedFd;
    int type = 0, listening = 0;
    socklen_t length = sizeof type;
    sockaddr_un address{};
    socklen_t addressLength = sizeof address;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0)
        throw failure("the socket systemd passed");
    length = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0) throw failure("the socket systemd passed");
    if (type != SOCK_STREAM || address.sun_family != AF_UNIX || !listening)
        throw std::runtime_error("the socket systemd passed is not a listening Unix stream socket (ListenStream=PATH)");
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string path;
    // An unnamed socket has no address beyond the family, and an abstract one starts with a NUL;
    // both leave the path empty. strnlen is used because a path may fill sun_path without a
    // terminator.
    if (addressLength > offsetof(sockaddr_un, sun_path) && address.sun_path[0] != '\0')
        path.assign(address.sun_path, ::strnlen(address.sun_path, sizeof address.sun_path));
    return Listener(fd, path, false);
}

// Returns instead of waiting only because the listening socket is non-blocking, which both bind
// and inherited see to. A call cut short by a signal is tried again.
int Listener::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        // A client that gave up before it was taken is no failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return -1;
        throw failure("cannot accept a client");
    }
}

}  // namespace varnod
