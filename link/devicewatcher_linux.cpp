// The device watcher on Linux. Kernel device events come on a netlink
// socket without any daemon or library; sysfs itself sends no inotify
// events, so a tree other than /sys is watched with inotify on its
// class/tty folder, where an entry appears and goes whole.
#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>

#include "link/DeviceWatcher.h"

namespace RS232 {

namespace {

constexpr unsigned kKernelEvents = 1;  // the netlink group the kernel sends to
constexpr int kReceiveBuffer = 1 << 20;

std::system_error systemError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), "Device watcher: " + what);
}

// A netlink socket bound to the kernel's device events; -1 when refused.
int openNetlink() {
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return -1;
    // Bursts (a hub with several devices) must not overflow it; if they do,
    // the overflow itself counts as a change.
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelEvents;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int openInotify(const std::string& folder, std::uint32_t mask) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        throw systemError("inotify_init1");
    if (::inotify_add_watch(fd, folder.c_str(), mask) < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        throw systemError("watch " + folder);
    }
    return fd;
}

}  // namespace

struct DeviceWatcher::Impl {
    std::function<void()> onChange;
    std::string source;
    bool netlink = false;
    int fd = -1;
    int stop = -1;
    std::thread thread;

    ~Impl() {
        if (fd >= 0)
            ::close(fd);
        if (stop >= 0)
            ::close(stop);
    }

    // Takes every pending notification; true when one of them concerns a
    // tty. False with ended set when the watch is gone for good.
    bool drain(bool& ended) {
        bool changed = false;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            sockaddr_nl sender{};
            iovec part{buffer, sizeof buffer};
            msghdr header{};
            header.msg_name = &sender;
            header.msg_namelen = sizeof sender;
            header.msg_iov = &part;
            header.msg_iovlen = 1;
            const ssize_t n = netlink ? ::recvmsg(fd, &header, 0) : ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return changed;
                if (errno == ENOBUFS)
                    return true;  // events were lost: look again
                std::cerr << "Device watcher: " << source << ": " << std::generic_category().message(errno)
                          << std::endl;
                ended = true;
                return changed;
            }
            if (netlink) {
                // Only the kernel speaks for devices; anything else is ignored.
                if (sender.nl_pid == 0 && (header.msg_flags & MSG_TRUNC) == 0 &&
                    isTtyChange(buffer, static_cast<std::size_t>(n)))
                    changed = true;
                continue;
            }
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                    std::cerr << "Device watcher: " << source << " is gone; ports are no longer watched"
                              << std::endl;
                    ended = true;
                } else if ((event->mask & IN_Q_OVERFLOW) != 0 || event->len > 0) {
                    changed = true;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

    void run() {
        bool ended = false;
        while (!ended) {
            pollfd fds[2] = {{stop, POLLIN, 0}, {fd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                std::cerr << "Device watcher: poll: " << std::generic_category().message(errno) << std::endl;
                return;
            }
            if (fds[0].revents != 0)
                return;
            if (fds[1].revents != 0 && drain(ended) && onChange)
                onChange();
        }
    }
};

DeviceWatcher::DeviceWatcher(const std::string& sysfsRoot, std::function<void()> onChange)
    : impl_(std::make_unique<Impl>()) {
    impl_->onChange = std::move(onChange);
    constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
    if (sysfsRoot == "/sys") {
        impl_->fd = openNetlink();
        if (impl_->fd >= 0) {
            impl_->netlink = true;
            impl_->source = "netlink";
        } else {
            // Device nodes come and go with their devices.
            impl_->fd = openInotify("/dev", kEntries);
            impl_->source = "inotify /dev";
        }
    } else {
        const std::string folder = sysfsRoot + "/class/tty";
        impl_->fd = openInotify(folder, kEntries | IN_DELETE_SELF | IN_MOVE_SELF);
        impl_->source = "inotify " + folder;
    }
    impl_->stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl_->stop < 0)
        throw systemError("eventfd");
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

DeviceWatcher::~DeviceWatcher() {
    const std::uint64_t one = 1;
    while (::write(impl_->stop, &one, sizeof one) < 0 && errno == EINTR) {
    }
    if (impl_->thread.joinable())
        impl_->thread.join();
}

const std::string& DeviceWatcher::source() const {
    return impl_->source;
}

}  // namespace RS232
