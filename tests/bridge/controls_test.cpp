// What a front end's control message becomes as a driver command.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "bridge/Controls.h"

namespace {

// std::tm counts years from 1900 and months from 0, so 11 is December and has to come out as month
// 12. 31 December 2026 is a Thursday, weekday 4. A fixed time keeps the set_clock row independent
// of the day the test runs.
std::tm someLocalTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_wday = 4;
    t.tm_hour = 9;
    t.tm_min = 15;
    t.tm_sec = 6;
    return t;
}

// Blanks, a line end and a zero fraction around a number are tolerated: " 100.0\n" gives 100. Off
// and None both become br -1. The buttons take PRESS or an empty payload.
TEST(Controls, EachControlBecomesItsDriverCommand) {
    struct Case {
        const char* control;
        const char* payload;
        const char* cmd;
        const char* data;  // its dump, "" for none
    } cases[] = {
        {"restart", "PRESS", "restart", ""},
        {"reboot", "", "reboot", ""},
        {"set_clock", "PRESS", "setRTC", R"({"day":31,"dow":4,"hour":9,"min":15,"month":12,"sec":6,"year":2026})"},
        {"max_brightness", "55", "setMaxBr", "55"},
        {"max_brightness", " 100.0\n", "setMaxBr", "100"},
        {"max_brightness", "0", "setMaxBr", "0"},
        {"fixed_3", "40", "setFixed", R"({"br":40,"grNo":3})"},
        {"fixed_16", "off", "setFixed", R"({"br":-1,"grNo":16})"},
        {"fixed_1", "None", "setFixed", R"({"br":-1,"grNo":1})"},
        {"debug", "ON", "debugOn", ""},
        {"debug", "OFF", "debugOff", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.payload);
        const auto got = bridge::controlCommand(c.control, c.payload, someLocalTime());
        // The streamed std::get runs only after the assertion has failed, when the variant does
        // hold the reason.
        ASSERT_TRUE(std::holds_alternative<bridge::ControlCommand>(got)) << std::get<std::string>(got);
        const auto& command = std::get<bridge::ControlCommand>(got);
        EXPECT_EQ(command.cmd, c.cmd);
        // Undefined is mapped to "" so that a row can state "no data" without depending on how
        // such a value dumps.
        EXPECT_EQ(command.data.kind() == jsonx::json::Undefined ? std::string() : command.data.dump(), c.data);
    }
}

// "1e2" is refused though it equals 100: the value must be written plainly. fixed_17 fails by its
// name, before its valid payload matters.
TEST(Controls, PayloadsThatCannotBeTakenSayWhy) {
    struct Case {
        const char* control;
        const char* payload;
        const char* said;
    } cases[] = {
        {"max_brightness", "101", "0 to 100"},
        {"max_brightness", "-1", "0 to 100"},
        {"max_brightness", "55.5", "whole number"},
        {"max_brightness", "fifty", "whole number"},
        {"max_brightness", "", "whole number"},
        {"max_brightness", "1e2", "whole number"},
        {"fixed_2", "x", "or off"},
        {"fixed_17", "10", "fixed_1 to fixed_16"},
        {"fixed_", "10", "fixed_1 to fixed_16"},
        {"debug", "maybe", "ON or OFF"},
        {"dance", "PRESS", "no control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.payload);
        const auto got = bridge::controlCommand(c.control, c.payload, someLocalTime());
        ASSERT_TRUE(std::holds_alternative<std::string>(got));
        EXPECT_NE(std::get<std::string>(got).find(c.said), std::string::npos) << std::get<std::string>(got);
    }
    // Three buttons, max_brightness, sixteen fixed groups and debug: 21 controls.
    EXPECT_EQ(bridge::controls().size(), 3u + 1u + 16u + 1u);
    EXPECT_NE(bridge::findControl("fixed_16"), nullptr);
    // Groups count from 1, so there is no fixed_0.
    EXPECT_EQ(bridge::findControl("fixed_0"), nullptr);
}

}  // namespace
