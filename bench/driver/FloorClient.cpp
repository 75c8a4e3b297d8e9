#include "bench/driver/FloorClient.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

FloorClient::FloorClient(const std::string& device) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + device + ": " + std::strerror(errno));
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) {
        ::close(fd_);
        throw std::runtime_error("tcgetattr " + device + ": " + std::strerror(errno));
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &tio);
    tcflush(fd_, TCIOFLUSH);
}

FloorClient::~FloorClient() {
    if (fd_ >= 0) ::close(fd_);
}

void FloorClient::writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::runtime_error(std::string("write to the device: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

bool FloorClient::fill(Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left) + 1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw std::runtime_error(std::string("poll on the device: ") + std::strerror(errno));
        if (r == 0) return false;
        char chunk[4096];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        throw std::runtime_error(n == 0 ? std::string("the device hung up")
                                        : std::string("read from the device: ") + std::strerror(errno));
    }
}

void FloorClient::awaitByte(char want, Clock::time_point deadline) {
    for (;;) {
        auto at = buffer_.find(want);
        if (at != std::string::npos) {
            buffer_.erase(0, at + 1);
            return;
        }
        // Bytes before the awaited one are what the driver would drop too.
        buffer_.clear();
        if (!fill(deadline)) throw std::runtime_error("no answer from the simulated TCU");
    }
}

std::string FloorClient::awaitLine(Clock::time_point deadline) {
    for (;;) {
        auto cr = buffer_.find('\r');
        if (cr != std::string::npos) {
            std::string line = buffer_.substr(0, cr);
            buffer_.erase(0, cr + 1);
            auto lf = line.rfind('\n');
            if (lf != std::string::npos) line.erase(0, lf + 1);
            if (!line.empty()) return line;
            continue;
        }
        if (!fill(deadline)) throw std::runtime_error("no line from the simulated TCU");
    }
}

std::string FloorClient::readClock(std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    writeAll("?");
    awaitByte('\x06', deadline);
    writeAll("\r");
    awaitByte(':', deadline);
    writeAll("T\r");
    std::string clock = awaitLine(deadline);
    for (;;) {
        if (awaitLine(deadline).rfind("#receive", 0) == 0) return clock;
    }
}

}  // namespace bench
