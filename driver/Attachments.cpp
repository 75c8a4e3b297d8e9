/*
 * Remembers which port each channel last had and works out, from a fresh listing, which channels
 * lost their device, which get it back and which devices are new. attach, lose and refuse record
 * what became of a channel; compare only reports, apart from ending refusals whose device has
 * gone. While the listing stays the same, a loss or return is therefore reported again until lose
 * or attach records it.
 */
#include "driver/Attachments.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace driver {

namespace {

// The serial number that tells devices apart: the CP210x's factory default
// ("0001"), which many bridges carry, tells none apart and counts as none.
std::string identity(const ListedPort& port) {
    return port.serial == kFactorySerial ? std::string() : port.serial;
}

}  // namespace

bool isCp210x(const std::string& description) {
    std::string lower;
    lower.reserve(description.size());
    for (char c : description)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Linux names the kernel driver (cp210x), Windows the driver's service
    // (silabser); either ends the description in parentheses.
    return lower.find("cp210x") != std::string::npos || lower.find("(silabser)") != std::string::npos;
}

void Attachments::attach(int channel, const ListedPort& port) {
    Record& record = records_[channel];
    record.port = port;
    record.lost = false;
    record.refused = false;
}

// The port is kept, as compare needs it to recognise the device when it returns.
void Attachments::lose(int channel) {
    records_[channel].lost = true;
}

// A refused channel counts as lost too, but compare keeps its port out of both back and added
// while the device stays listed.
void Attachments::refuse(int channel) {
    Record& record = records_[channel];
    record.lost = true;
    record.refused = true;
}

void Attachments::forgetRefusals() {
    for (auto& [channel, record] : records_)
        record.refused = false;
}

bool Attachments::isLost(int channel) const {
    const auto found = records_.find(channel);
    return found != records_.end() && found->second.lost;
}

ListedPort Attachments::port(int channel) const {
    const auto found = records_.find(channel);
    return found == records_.end() ? ListedPort{} : found->second.port;
}

// A serial number on either side decides: "A1" against none is a different device even under the
// same name. Only when neither side has one do the names decide.
bool Attachments::sameDevice(const Record& record, const ListedPort& listed) {
    const std::string recorded = identity(record.port), seen = identity(listed);
    if (!recorded.empty() || !seen.empty())
        return recorded == seen;
    return record.port.name == listed.name;
}

PortChanges Attachments::compare(const std::vector<ListedPort>& all) {
    std::vector<ListedPort> listing;
    for (const ListedPort& port : all)
        if (isCp210x(port.description))
            listing.push_back(port);
    auto listed = [&](const Record& record) -> const ListedPort* {
        for (const ListedPort& port : listing)
            if (port.name == record.port.name)
                return &port;
        return nullptr;
    };

    PortChanges changes;
    std::set<std::string> taken;  // port names that a channel holds or refuses
    for (auto& [channel, record] : records_) {
        const ListedPort* port = listed(record);
        // Under its name another device may sit already (a quick swap).
        const bool present = port != nullptr && sameDevice(record, *port);
        if (!record.lost) {
            if (present)
                taken.insert(record.port.name);
            else
                changes.lost.push_back(channel);
        } else if (record.refused) {
            // Once the refused device is gone the flag clears, and the loop below may match the
            // channel in this same pass, for instance when its serial number shows up under
            // another name.
            if (present)
                taken.insert(record.port.name);
            else
                record.refused = false;
        }
    }
    std::set<int> returning;
    for (const ListedPort& port : listing) {
        if (taken.count(port.name) != 0)
            continue;
        int match = -1;
        for (const auto& [channel, record] : records_) {
            // Losses found above are not yet marked in the record, so they are looked up as well:
            // a device that moved from COM3 to COM5 with its serial number is reported as lost and
            // back in one result.
            const bool lost = record.lost || std::find(changes.lost.begin(), changes.lost.end(), channel) != changes.lost.end();
            if (!lost || record.refused || returning.count(channel) != 0)
                continue;
            // Without a serial number only the same name tells the device.
            const std::string seen = identity(port), recorded = identity(record.port);
            if (!seen.empty() ? recorded == seen : recorded.empty() && record.port.name == port.name) {
                match = channel;
                break;
            }
        }
        if (match >= 0) {
            returning.insert(match);
            changes.back.emplace_back(match, port);
        } else {
            changes.added.push_back(port);
        }
    }
    return changes;
}

}  // namespace driver
