// Finding one port in the listing: the same on every platform.
#include "port/PortList.h"

#include <stdexcept>
#include <utility>

namespace RS232 {

Serial findPort(const std::string& name) {
    std::vector<Serial> ports = listPorts();
    for (Serial& port : ports) {
        if (port.name() == name)
            return std::move(port);
    }
    throw std::runtime_error("Not found: " + name);
}

}  // namespace RS232
