// A driver with simulated TCUs, initialised and ready for device commands:
// each simulator on its own pseudo-terminal, listed as a CP210x port in a
// private sysfs tree, and the real VarnoTCU started against them. Shared by
// the brightness, program and scenery tests; every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "tests/support/DriverProcess.h"
#include "client/Protocol.h"

namespace rig {

using namespace std::chrono_literals;

inline bool isException(const jsonx::json& m) { return client::kindOf(m) == client::MessageKind::Exception; }

// A response: not an event of any kind.
inline bool isResponse(const jsonx::json& m) { return client::kindOf(m) == client::MessageKind::Response; }

class CommandRig {
public:
    // One TCU per mode ('R' or 'D'). The driver numbers the channels in the
    // order of the port names, not of the modes: tcu(ch) is the TCU it put
    // on channel ch.
    explicit CommandRig(std::vector<char> modes = {'D'}, std::map<std::string, std::string> env = {}) {
        for (std::size_t i = 0; i < modes.size(); ++i) {
            auto tcu = std::make_unique<sim::Simulator>();
            tcu->setMode(modes[i]);
            tcu->setClockOffset(std::chrono::seconds(0));  // no clock correction at start
            tcu->setAddress(10, static_cast<int>(i + 1));
            sysfs_.addCp210x("ttyUSB" + std::to_string(i), tcu->portName());
            tcus_.push_back(std::move(tcu));
        }
        env["VARNO_SYSFS_ROOT"] = sysfs_.root();
        driver_ = std::make_unique<testsupport::DriverProcess>(env);

        // The channel list names each channel's port: map it to its simulator.
        const jsonx::json channels = driver_->waitForEvent("channels", 20s);
        for (const jsonx::json& c : channels.find("info").find("data").items()) {
            const std::string port = c.find("port").find("name").toText();
            for (auto& tcu : tcus_)
                if (tcu->portName() == port)
                    byChannel_[static_cast<int>(c.find("channel").toInt())] = tcu.get();
        }
        if (byChannel_.size() != tcus_.size())
            throw std::runtime_error("CommandRig: the driver did not list every simulated TCU: " + channels.dump());
        driver_->waitForEvent("init_done", 60s);
        for (const jsonx::json& m : driver_->history())
            if (m.find("info").find("event").text() == "connect_indication")
                ++connected_;
        if (connected_ != tcus_.size())
            throw std::runtime_error("CommandRig: not every TCU came up; stderr: " + driver_->stderrText());
        for (auto& tcu : tcus_)
            tcu->clearReceived();
    }

    sim::Simulator& tcu(int channel = 0) { return *byChannel_.at(channel); }
    testsupport::DriverProcess& driver() { return *driver_; }

    // Writes command (a JSON object) with "id" and, unless ch is empty, "ch".
    void send(const std::string& command, const std::string& id, std::optional<int> ch = 0) {
        jsonx::json c = jsonx::json::parse(command);
        c.member("id") = id;
        if (ch)
            c.member("ch") = *ch;
        driver_->send(c.dump());
    }
    // Sends, then returns the command's response or exception.
    jsonx::json call(const std::string& command, const std::string& id, std::optional<int> ch = 0,
                     std::chrono::milliseconds bound = 20s) {
        send(command, id, ch);
        return driver_->waitForId(id, bound);
    }
    // The result of a command that must succeed.
    jsonx::json result(const std::string& command, const std::string& id, int ch = 0) {
        const jsonx::json answer = call(command, id, ch);
        EXPECT_FALSE(isException(answer)) << command << " gave " << answer.dump();
        return answer.find("result");
    }

    // The response or exception with this "id", whether already read (while
    // waiting for another command's) or still to come.
    jsonx::json answer(const std::string& id, std::chrono::milliseconds bound = 20s) {
        for (const jsonx::json& m : driver_->history())
            if (m.find("id").text() == id && (isResponse(m) || isException(m)))
                return m;
        return driver_->waitForId(id, bound);
    }

    // Waits for the exception with this "id" and text (other exceptions of the
    // same command, such as "Write failed" for an unacknowledged "?", pass).
    jsonx::json waitException(const std::string& id, const std::string& text, std::chrono::milliseconds bound = 20s) {
        return driver_->waitFor(
            [&](const jsonx::json& m) { return isException(m) && m.find("id").text() == id && m.find("exception").text() == text; },
            bound);
    }

    std::vector<std::int64_t> progress(const std::string& id) const {
        std::vector<std::int64_t> values;
        for (const jsonx::json& m : driver_->history())
            if (client::kindOf(m) == client::MessageKind::Progress && m.find("id").text() == id)
                values.push_back(m.find("progress").toInt());
        return values;
    }
    bool responded(const std::string& id) const {
        for (const jsonx::json& m : driver_->history())
            if (isResponse(m) && m.find("id").text() == id)
                return true;
        return false;
    }
    std::size_t exceptionsWith(const std::string& id) const {
        std::size_t n = 0;
        for (const jsonx::json& m : driver_->history())
            if (isException(m) && m.find("id").text() == id)
                ++n;
        return n;
    }

private:
    sim::FakeSysfs sysfs_;
    std::vector<std::unique_ptr<sim::Simulator>> tcus_;
    std::map<int, sim::Simulator*> byChannel_;
    std::size_t connected_ = 0;
    std::unique_ptr<testsupport::DriverProcess> driver_;
};

// After a command that failed, the channel still serves the next one:
// command, sent with id, is answered without an exception. The answer is
// returned for the caller's own checks.
inline jsonx::json expectChannelWorks(CommandRig& r, const std::string& command, const std::string& id) {
    const jsonx::json answer = r.call(command, id);
    EXPECT_FALSE(isException(answer)) << answer.dump();
    return answer;
}

}  // namespace rig
