// The units every TCU of one driver hears, a table per TCU by its channel,
// fed with the driver's monitor messages as they come. A channel number
// names a TCU for one run of the driver only: told of a new run, each table
// waits for its TCU (known by its USB serial, else its radio address) to be
// numbered again, and carries on there.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/UnitTable.h"
#include "json/jsonx.h"

namespace client {

class SiteUnits {
public:
    // Said once per TCU, when its table is first full and begins to drop
    // units: a line for the monitor.
    using Note = std::function<void(int channel, const std::string& text)>;

    explicit SiteUnits(UnitTable::Limits limits = {}, Note note = {}) : limits_(limits), note_(std::move(note)) {}

    // One of the driver's monitor messages ({"monitor","ch","tm"}): the frame
    // its line reports, if any, into the table of the channel it names.
    UnitTable::Heard hear(const jsonx::json& monitorMessage, WallClock::time_point at);
    // A decoded frame of the TCU on channel.
    UnitTable::Heard hear(int channel, const FrameRecord& record, WallClock::time_point at);

    // The driver's information events that tell its runs and TCUs apart: a
    // greeter begins a new run (newRun), "channels" names each port's USB
    // serial and connect_indication each TCU's radio address (identify).
    // Any other message is left.
    void observe(const jsonx::json& message);
    // A new run of the driver: its channels are numbered afresh. The table
    // of each TCU known by a serial or radio address waits for it; a table
    // of a channel never known so goes.
    void newRun();
    // What the TCU on channel is known by, as far as known (the factory's
    // serial counts as none); a table the TCU had in an earlier run joins
    // the channel's.
    void identify(int channel, const std::string& serial);
    void identify(int channel, const std::array<int, 4>& radioAddress);

    // The table of channel; null while it has heard no unit.
    const UnitTable* find(int channel) const;
    // The channels that have a table, in order.
    std::vector<int> channels() const;
    void setQuietAfter(std::chrono::seconds quietAfter);
    const UnitTable::Limits& limits() const { return limits_; }
    void clear() {
        tables_.clear();
        known_.clear();
        waiting_.clear();
    }

    // The note for a TCU whose table is full.
    static std::string fullNote(int channel, std::size_t capacity);

private:
    struct Known {
        std::string serial;
        std::optional<std::array<int, 4>> radioAddress;
    };
    // "serial 0042", else "radio 01-02-03-04"; empty while neither is known.
    static std::string keyOf(const Known& known);
    // The channel's TCU is known by key now: its earlier table joins.
    void claim(int channel, const std::string& key);

    UnitTable::Limits limits_;
    Note note_;
    std::map<int, UnitTable> tables_;       // this run's, by channel
    std::map<int, Known> known_;            // this run's channels, what their TCU is known by
    std::map<std::string, UnitTable> waiting_;  // earlier runs' tables, by their TCU's key
};

}  // namespace client
