// The device watcher on Linux: inotify, which needs no daemon, library or
// privilege and works inside containers that get no kernel device events.
// sysfs itself sends no inotify events, so for the real tree /dev is
// watched; a given tree is watched at its class/tty folder, where an entry
// appears and goes whole.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <system_error>
#include <thread>

#include "common/ErrorLine.h"
#include "port/DeviceWatcher.h"

namespace RS232 {

namespace {

std::system_error systemError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), "Device watcher: " + what);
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
    std::function<void(bool)> onChange;
    std::string source;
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
    // tty, with removed set when an entry went (or events were lost). False
    // with ended set when the watch is gone for good.
    bool drain(bool& ended, bool& removed) {
        bool changed = false;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return changed;
                common::ErrorLine() << "Device watcher: " << source << ": " << std::generic_category().message(errno)
                          << std::endl;
                ended = true;
                return changed;
            }
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                    common::ErrorLine() << "Device watcher: " << source << " is gone; ports are no longer watched"
                              << std::endl;
                    ended = true;
                } else if ((event->mask & IN_Q_OVERFLOW) != 0 || event->len > 0) {
                    // An overflow lost events: look again all the same.
                    changed = true;
                    if ((event->mask & (IN_Q_OVERFLOW | IN_DELETE | IN_MOVED_FROM)) != 0)
                        removed = true;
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
                common::ErrorLine() << "Device watcher: poll: " << std::generic_category().message(errno) << std::endl;
                return;
            }
            if (fds[0].revents != 0)
                return;
            bool removed = false;
            if (fds[1].revents != 0 && drain(ended, removed) && onChange)
                onChange(removed);
        }
    }
};

DeviceWatcher::DeviceWatcher(const std::string& sysfsRoot, std::function<void(bool removed)> onChange)
    : impl_(std::make_unique<Impl>()) {
    impl_->onChange = std::move(onChange);
    constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
    constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF;
    impl_->source = sysfsRoot == "/sys" ? std::string("/dev") : sysfsRoot + "/class/tty";
    // In /dev a new node is opened by its owner and mode, which udev sets
    // after the node appears.
    impl_->fd = openInotify(impl_->source, kEntries | kGone | (sysfsRoot == "/sys" ? IN_ATTRIB : 0));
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
