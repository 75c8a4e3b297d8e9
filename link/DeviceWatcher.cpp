// The platform-free part of the device watcher: reading a kernel event.
#include "link/DeviceWatcher.h"

#include <cstring>

namespace RS232 {

bool isTtyChange(const char* message, std::size_t size) {
    // The header "ACTION@DEVPATH" ends at the first NUL; events that udev
    // re-sends begin with "libudev" and a binary header instead.
    const char* end = message + size;
    const char* header = message;
    const char* headerEnd = static_cast<const char*>(std::memchr(header, '\0', size));
    if (headerEnd == nullptr || std::memchr(header, '@', static_cast<std::size_t>(headerEnd - header)) == nullptr)
        return false;
    std::string action, subsystem;
    for (const char* line = headerEnd + 1; line < end;) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\0', static_cast<std::size_t>(end - line)));
        if (lineEnd == nullptr)
            lineEnd = end;
        const std::string entry(line, lineEnd);
        if (entry.compare(0, 7, "ACTION=") == 0)
            action = entry.substr(7);
        else if (entry.compare(0, 10, "SUBSYSTEM=") == 0)
            subsystem = entry.substr(10);
        line = lineEnd + 1;
    }
    return subsystem == "tty" && (action == "add" || action == "remove");
}

}  // namespace RS232
