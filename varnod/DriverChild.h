// The driver as varnod runs it: the client's PolledDriver with its output
// handed on exactly as the driver wrote it (its leading line feed kept, the
// NUL not) and its troubles on varnod's standard error, as is the driver's
// own. varnod's one loop polls its descriptors beside its clients'.
#pragma once

#include <string>
#include <vector>

#include "client/PolledDriver.h"

namespace varnod {

class DriverChild : public client::PolledDriver {
public:
    // Throws client::ChildError when the program cannot be started.
    DriverChild(const std::string& program, const std::vector<std::string>& args);
};

}  // namespace varnod
