// Windows opens a serial port for one program only and does not say which
// program has it, so there is never a holder to name.
#include "port/PortHolders.h"

namespace RS232 {

std::string portHolders(const std::string&) {
    return {};
}

std::map<std::string, std::string> sharedPorts(const std::vector<std::string>&, const std::function<bool()>&) {
    return {};
}

}  // namespace RS232
