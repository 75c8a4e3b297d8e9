// What the real VarnoTCU makes of hostile or unusual host input: a command
// past the length bound is refused once with a short quote and the reader
// goes on with the next command; a lone surrogate escape in an "id" comes
// back as U+FFFD and every other escape as it was read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim/FakeSysfs.h"
#include "tests/integration/CommandRig.h"
#include "tests/support/DriverProcess.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DriverProcess;

constexpr std::size_t kBound = 1 << 20;
const std::string kFffd = "\xEF\xBF\xBD";
const std::string kOverlong = "STDIN read exceptionSTDIN command longer than 1048576 bytes dropped: \"";

bool isReaderError(const jsonx::json& m) {
    return m.find("exception").text().rfind("STDIN read exception", 0) == 0;
}

// A driver that finds no port; its commands run on the default channel.
class HostInput : public ::testing::Test {
protected:
    void SetUp() override {
        driver_ = std::make_unique<DriverProcess>(std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", sysfs_.root()}});
        driver_->waitForEvent("init_done", 20s);
    }

    sim::FakeSysfs sysfs_;
    std::unique_ptr<DriverProcess> driver_;
};

TEST_F(HostInput, RefusesAnOverlongCommandOnceAndAnswersTheNext) {
    const std::string pad(64 * 1024, 'p');
    // A command of exactly the bound: the padding fills it up.
    const std::string head = R"({"cmd":"nosuch","id":"big","pad":")";
    const std::string fits = head + std::string(kBound - head.size() - 2, 'f') + "\"}";
    const std::string lost = R"({"cmd":"nosuch","id":"lost","pad":")";
    struct Case {
        const char* name;
        std::vector<std::string> writes;  // in this order; the last ends with 0x02
        std::vector<std::string> errors;  // the reader errors expected
        std::vector<std::string> answered;  // ids answered before "next"
    };
    const Case cases[] = {
        {"one byte past the bound", {std::string(kBound + 1, 'a') + "\x02"}, {kOverlong + std::string(256, 'a') + "...\""}, {}},
        {"many pieces with control bytes, 0x02 only at the end",
         [&] {
             std::vector<std::string> w{lost};
             for (int i = 0; i < 64; ++i) w.push_back(pad + "\r\n");
             w.push_back("\"}\x02");
             return w;
         }(),
         {kOverlong + lost + std::string(256 - lost.size(), 'p') + "...\""},
         {}},
        {"a command of exactly the bound is read", {fits + "\x02"}, {}, {"big"}},
        {"two overlong commands, two errors",
         {std::string(kBound + 10, 'b') + "\x02", std::string(2 * kBound, 'c') + "\x02"},
         {kOverlong + std::string(256, 'b') + "...\"", kOverlong + std::string(256, 'c') + "...\""},
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t seen = driver_->history().size();
        for (const std::string& bytes : c.writes)
            driver_->sendRaw(bytes);
        const std::string next = "next" + std::to_string(n++);
        driver_->send(R"({"cmd":"nosuch","id":")" + next + "\"}");
        EXPECT_EQ(driver_->waitForId(next, 30s).find("exception").text(), "Command \"nosuch\" not found");

        std::vector<std::string> errors, answered;
        for (std::size_t i = seen; i < driver_->history().size(); ++i) {
            const jsonx::json& m = driver_->history()[i];
            EXPECT_LT(m.dump().size(), 1024u) << "a message quotes more than the start of a command";
            if (isReaderError(m)) {
                errors.push_back(m.find("exception").text());
                EXPECT_EQ(m.size(), 1u) << m.dump();
            } else if (m.find("id").text() != next) {
                answered.push_back(m.find("id").text());
            }
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(answered, c.answered);
    }
    driver_->send(R"({"cmd":"quit"})");
    EXPECT_EQ(driver_->waitExit(), std::optional<int>(0)) << driver_->stderrText();
}

// A command for a channel the driver does not have is refused by the reader
// with its fixed text; the refusal carries the command's "id" when it has
// one, so the host knows which command it was. One that does not parse
// cannot be told by its "id" and keeps the message it always had.
TEST_F(HostInput, AReaderErrorCarriesTheIdOfTheCommandItRefused) {
    struct Case {
        const char* name;
        std::string command;
        std::string error;  // the reader's error after "error: " (empty: no such part)
        std::string id;     // empty: no "id" member
    };
    const Case cases[] = {
        {"an invalid channel", R"({"cmd":"getRTC","ch":3,"id":"rtc-3"})", "Invalid channel 3", "rtc-3"},
        {"a negative channel, a number id", R"({"cmd":"getRTC","ch":-1,"id":17})", "Invalid channel -1", "17"},
        {"an invalid channel without id", R"({"cmd":"getRTC","ch":0})", "Invalid channel 0", ""},
        {"a command that does not parse", R"({"cmd":"getRTC","ch":9,"id":"bad")", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_->send(c.command);
        const jsonx::json error = driver_->waitFor(isReaderError, 20s);
        const std::string text = error.find("exception").text();
        EXPECT_EQ(text.rfind("STDIN read exceptionSTDIN parse error for string \"" + c.command + "\"", 0), 0u) << text;
        if (!c.error.empty()) {
            EXPECT_EQ(text.substr(text.size() - c.error.size()), c.error) << text;
        }
        if (c.id.empty()) {
            EXPECT_EQ(error.find("id").kind(), jsonx::json::Undefined) << error.dump();
        } else {
            EXPECT_EQ(error.find("id").text(), c.id) << error.dump();
        }
    }
}

TEST(HostInputOnATcu, EchoesALoneSurrogateIdAsTheReplacementCharacter) {
    struct Case {
        const char* name;
        std::string idText;  // as written inside the command's quotes
        std::string id;      // as the driver reads it and echoes it
    };
    const Case cases[] = {
        {"high surrogate at the end", R"(x\ud800)", "x" + kFffd},
        {"low surrogate alone", R"(\uDC00y)", kFffd + "y"},
        {"two high ones", R"(\ud800\ud800)", kFffd + kFffd},
        {"a pair keeps its letters", R"(\ud83d\ude00)", "ud83dude00"},
        {"an ordinary escape keeps its letter", R"(\u0041\n)", "u0041n"},
        {"an escaped backslash stays", R"(\\ud800)", "\\ud800"},
    };
    rig::CommandRig r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.driver().send(R"({"cmd":"getRTC","ch":0,"id":")" + c.idText + "\"}");
        const jsonx::json answer = r.driver().waitForId(c.id, 20s);
        EXPECT_TRUE(rig::isResponse(answer)) << answer.dump();
        EXPECT_EQ(answer.find("ch").toInt(), 0);
        EXPECT_NE(answer.find("result").kind(), jsonx::json::Undefined) << answer.dump();
    }
    for (const jsonx::json& m : r.driver().history())
        EXPECT_FALSE(rig::isException(m)) << m.dump();
}

}  // namespace
