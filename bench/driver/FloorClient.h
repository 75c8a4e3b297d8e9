// The least a host-side program can do to read the TCU's clock: the same
// bytes and the same lines as the driver's getRTC dialogue, straight on the
// serial device, with nothing in between. Its round trip is the floor that
// the driver's exchange is compared with.
#pragma once

#include <chrono>
#include <string>

namespace bench {

class FloorClient {
public:
    // Opens and configures the device as the driver does (raw, 115200 8N1).
    explicit FloorClient(const std::string& device);
    ~FloorClient();
    FloorClient(const FloorClient&) = delete;
    FloorClient& operator=(const FloorClient&) = delete;

    // One dialogue: "?", the ACK byte, CR, the ":" prompt, "T" CR, the clock
    // line, the "#receive" line. Returns the clock line; throws when an
    // answer does not come within the bound.
    std::string readClock(std::chrono::milliseconds bound);

private:
    void writeAll(const std::string& bytes);
    // Reads until a byte equal to want has been consumed.
    void awaitByte(char want, std::chrono::steady_clock::time_point deadline);
    // The next carriage-return-ended line that is not empty (line feeds
    // empty the line, as the driver's link does).
    std::string awaitLine(std::chrono::steady_clock::time_point deadline);
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string buffer_;
};

}  // namespace bench
