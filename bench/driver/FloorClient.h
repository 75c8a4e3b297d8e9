// The least a host-side program can do to read the TCU's clock or to
// upload a scenery table: the same bytes and the same lines as the driver's
// dialogues, straight on the serial device, with nothing in between. Their
// times are the floors that the driver's are compared with.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "harness/DriverPort.h"

namespace bench {

class FloorClient {
public:
    // Opens and configures the device as the driver does (raw, 115200 8N1)
    // and drops whatever it held.
    explicit FloorClient(const std::string& device);

    // One dialogue: "?", the ACK byte, CR, the ":" prompt, "T" CR, the clock
    // line, the "#receive" line. Returns the clock line; throws when an
    // answer does not come within the bound.
    std::string readClock(std::chrono::milliseconds bound);
    // The upload to a TCU in mode R: "?", "F", "<", then each line once
    // the "ACK" of the one before has come, then ">" (not awaited, as the
    // driver does not await it). Throws when an answer does not come
    // within the bound.
    void uploadScenery(const std::vector<std::string>& lines, std::chrono::milliseconds bound);

private:
    // The next line that is not empty.
    std::string awaitLine(std::chrono::steady_clock::time_point deadline);

    harness::DriverPort port_;
};

}  // namespace bench
