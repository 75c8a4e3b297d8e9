// From device records to ports: the text rules of the Windows listing.
#include "port/ComDevices.h"

#include <algorithm>
#include <utility>

#include "json/utf.h"

namespace RS232 {

// Turns raw device records into ports. Each value is decoded to UTF-8 text, and an empty result,
// whatever its cause, counts as absent; the listing's skipping and fallbacks rest on that alone.
std::string registryText(const RegistryValue& value) {
    if (!value.present || (value.type != RegistryValue::kString && value.type != RegistryValue::kExpandString))
        return {};
    if (value.bytes.size() % 2 != 0)
        return {};
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.bytes.size(); i += 2) {
        // Low byte first: 0x43 0x00 gives 0x0043, "C". Without the unsigned casts, a byte from
        // 0x80 up could sign-extend and overwrite the other half.
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(value.bytes[i]) |
                                                    (static_cast<unsigned char>(value.bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    std::string text = utf::convert(units);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::vector<Serial> portsFromRecords(const std::vector<ComDeviceRecord>& records) {
    std::vector<Serial> ports;
    for (const ComDeviceRecord& record : records) {
        const std::string name = registryText(record.portName);
        if (name.empty())
            continue;
        std::string description = registryText(record.friendlyName);
        if (description.empty())
            description = registryText(record.description);
        const std::string service = registryText(record.service);
        // The space is added only after existing text, so a record with nothing but a service
        // reads "(silabser)".
        if (!service.empty())
            description += (description.empty() ? "(" : " (") + service + ")";
        ports.emplace_back(name, description);
    }
    // Byte order puts COM10 before COM3; ports with equal names are all kept, in record order.
    std::stable_sort(ports.begin(), ports.end(), [](const Serial& a, const Serial& b) { return a.name() < b.name(); });
    return ports;
}

std::string testPortDescription() {
    return "Test port (cp210x)";
}

}  // namespace RS232
