// The device watcher on Windows is not there yet: the configuration
// manager's notifications need a library beyond the few the driver may
// use, so the driver serves the ports it finds at start, as it did before.
#include <windows.h>

#include <system_error>

#include "port/DeviceWatcher.h"

namespace RS232 {

struct DeviceWatcher::Impl {
    std::string source;
};

DeviceWatcher::DeviceWatcher(const std::string&, std::function<void(bool)>) : impl_(std::make_unique<Impl>()) {
    throw std::system_error(ERROR_CALL_NOT_IMPLEMENTED, std::system_category(),
                            "Device watcher: not available on Windows");
}

DeviceWatcher::~DeviceWatcher() = default;

const std::string& DeviceWatcher::source() const {
    return impl_->source;
}

}  // namespace RS232
