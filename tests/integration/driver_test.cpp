// The real VarnoTCU without any TCU: its command line, the start-up messages
// byte for byte, the reader's framing and errors, command dispatch on the
// default channel, and how the driver ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/EventId.h"
#include "common/VersionOption.h"
#include "sim/FakeSysfs.h"
#include "tests/support/DriverProcess.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DriverProcess;

// The start-up messages answer no command, so they carry this fixed id where an answer has the id
// of its command.
const std::string E = common::kEventIdText;


// A driver that finds no port: VARNO_SYSFS_ROOT is an empty sysfs tree.
class NoPorts : public ::testing::Test {
protected:
    std::unique_ptr<DriverProcess> spawn(std::vector<std::string> args = {}) {
        // The tree belongs to the fixture, and each test holds its driver in a local pointer. The
        // driver is therefore gone before the directory it was pointed at.
        return std::make_unique<DriverProcess>(std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", sysfs_.root()}},
                                               std::move(args));
    }
    // Reads the three start-up messages; returns them raw.
    static std::vector<std::string> startup(DriverProcess& driver) {
        std::vector<std::string> raw;
        // ASSERT macros need a function returning void, so a missing message is recorded with
        // ADD_FAILURE and ends the loop. The caller then gets fewer than three entries and must
        // check the size before indexing.
        for (int i = 0; i < 3; ++i) {
            auto message = driver.nextRaw();
            if (!message) {
                ADD_FAILURE() << "start-up message " << i << " missing; stderr: " << driver.stderrText();
                break;
            }
            raw.push_back(*message);
        }
        return raw;
    }

    sim::FakeSysfs sysfs_;
};

TEST_F(NoPorts, StartsWithGreeterChannelsAndInitDoneByteExact) {
    auto driver = spawn();
    const std::vector<std::string> raw = startup(*driver);
    ASSERT_EQ(raw.size(), 3u);
    // The raw text is compared, so the order of the keys counts too: alphabetical at each level.
    // The version comes from the same function the driver's code base shares, so a new version
    // needs no change here.
    EXPECT_EQ(raw[0], "{\"id\":\"" + E +
                          "\",\"info\":{\"data\":{\"copyright\":\"Copyright (c) 2024-2026 Varno Lighting Systems\","
                          "\"name\":\"VARNO TCU\",\"version\":\"" + std::string(common::versionText()) +
                          "\",\"website\":\"https://www.varno-lighting.example\"},"
                          "\"event\":\"greeter\"}}");
    EXPECT_EQ(raw[1], "{\"id\":\"" + E + "\",\"info\":{\"data\":[],\"event\":\"channels\"}}");
    // Of the three messages only this one begins with a line feed. Comparing parsed JSON would not
    // notice it.
    EXPECT_EQ(raw[2], "\n{\"id\":\"" + E + "\",\"info\":{\"event\":\"init_done\"}}");
}

TEST_F(NoPorts, QuitEndsWithExitCodeZeroAndWritesNothing) {
    auto driver = spawn();
    startup(*driver);
    driver->send(R"({"cmd":"quit"})");
    EXPECT_EQ(driver->waitExit(), std::optional<int>(0)) << driver->stderrText();
    // The process has already ended, so a message found now would be one it wrote before leaving.
    EXPECT_EQ(driver->nextRaw(1s), std::nullopt);
}

TEST_F(NoPorts, ClosingStandardInputEndsTheDriver) {
    auto driver = spawn();
    startup(*driver);
    driver->send(R"({"cmd":"nosuch","id":"before"})");
    // Closed straight after the write, without waiting for the answer, so the end of input may
    // arrive while the command is still pending.
    driver->closeStdin();
    // What was sent before the end is still answered.
    EXPECT_EQ(driver->waitForId("before").find("exception").text(), "Command \"nosuch\" not found");
    EXPECT_EQ(driver->waitExit(), std::optional<int>(0)) << driver->stderrText();
}

TEST_F(NoPorts, ReportsAMalformedCommandWithTheReadersMessageOnly) {
    auto driver = spawn();
    startup(*driver);
    // The byte 0x02 ends a command. The text before it is an array cut off after four characters,
    // hence "column 4" in the message. No id could be read from it, so the expected object has the
    // exception and nothing else.
    driver->sendRaw("[1,2\x02");
    EXPECT_EQ(driver->nextRaw(),
              std::optional<std::string>("{\"exception\":\"STDIN read exceptionSTDIN parse error for string "
                                         "\\\"[1,2\\\", error: Syntax error Premature EOF in line 1, column 4\"}"));
}

TEST_F(NoPorts, RejectsChannelsThatDoNotExist) {
    // ch is JSON text pasted in unchanged, so it can hold numbers too large for a signed type.
    // 4294967296 cut to 32 bits would be 0, and 18446744073709551615 read as a signed 64-bit
    // number would be -1; the error must show the number as sent.
    struct Case {
        const char* name;
        std::string ch;
        std::string error;
    };
    const Case cases[] = {
        {"channel 0 without ports", "0", "Invalid channel 0"},
        {"negative", "-1", "Invalid channel -1"},
        {"2^32 does not wrap to 0", "4294967296", "Invalid channel 4294967296"},
        {"past the signed range", "18446744073709551615", "Invalid channel 18446744073709551615"},
        {"text that is no number", "\"x\"", "invalid stoi argument"},
    };
    auto driver = spawn();
    startup(*driver);
    for (const Case& c : cases) {
        const std::string command = R"({"cmd":"getRTC","id":"g","ch":)" + c.ch + "}";
        driver->send(command);
        const jsonx::json m = driver->next();
        EXPECT_EQ(m.find("exception").text(),
                  "STDIN read exceptionSTDIN parse error for string \"" + command + "\", error: " + c.error)
            << c.name;
        // The refused command's "id" comes with the fixed text.
        EXPECT_EQ(m.find("id").text(), "g") << c.name;
        // Exactly "exception" and "id": unlike the answer to an unknown command, this one has no
        // "ch".
        EXPECT_EQ(m.size(), 2u) << c.name;
    }
}

TEST_F(NoPorts, AnswersAnUnknownCommandOnceOnTheDefaultChannel) {
    auto driver = spawn();
    startup(*driver);
    // The capital letter matters: command names are case-sensitive, so this is an unknown command
    // and must not end the driver.
    driver->send(R"({"cmd":"Quit","id":"u1"})");
    driver->send(R"({"cmd":"marker","id":"m"})");
    // The marker was sent second, so once its answer is in, the history is searched for every
    // answer to "u1", a duplicate included.
    driver->waitForId("m");
    std::size_t answers = 0;
    for (const jsonx::json& m : driver->history()) {
        if (m.find("id").text() != "u1")
            continue;
        ++answers;
        EXPECT_EQ(m.find("exception").text(), "Command \"Quit\" not found");
        // An answer from the default channel carries -1; real channels count from 0.
        EXPECT_EQ(m.find("ch").toInt(), -1);
    }
    EXPECT_EQ(answers, 1u);
}

TEST_F(NoPorts, HandlesCommandsWrittenBeforeStartupInOrder) {
    auto driver = spawn();
    // Written at once, before the greeter has been read.
    std::string burst;
    // Each command ends with 0x02 and is followed by CR LF. The line end therefore stands in front
    // of the next command, where the reader has to skip it.
    for (int i = 0; i < 10; ++i)
        burst += R"({"cmd":"early)" + std::to_string(i) + R"(","id":")" + std::to_string(i) + "\"}\x02\r\n";
    driver->sendRaw(burst);
    // Even with ten commands waiting, the three start-up messages must come first; the answers
    // then follow in the order of writing.
    startup(*driver);
    for (int i = 0; i < 10; ++i) {
        const jsonx::json m = driver->next();
        EXPECT_EQ(m.find("id").text(), std::to_string(i));
        EXPECT_EQ(m.find("exception").text(), "Command \"early" + std::to_string(i) + "\" not found");
    }
}

TEST_F(NoPorts, FramesCommandsHoweverTheyArrive) {
    auto driver = spawn();
    startup(*driver);
    // Split over writes, empty commands, CR LF, and a bad command followed by
    // a good one in the same write: the good one is still answered.
    driver->sendRaw("{\"cmd\":\"a\",");
    // The first write stops in the middle of the object and neither has an end byte, so the reader
    // must keep the partial text between reads.
    driver->sendRaw("\"id\":\"split\"}");
    // The first 0x02 completes the split command. The second ends an empty one and the third ends
    // one that is only CR LF; neither may cause an answer, or it would turn up in place of the
    // error expected further down.
    driver->sendRaw("\x02\x02\r\n\x02");
    EXPECT_EQ(driver->next().find("id").text(), "split");
    // The reader writes its own errors, so the next command waits for the
    // answer above to keep the order of the messages fixed.
    driver->sendRaw("{oops\x02{\"cmd\":\"b\",\"id\":\"after\"}\x02");
    const jsonx::json error = driver->next();
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the parser's own wording after it open.
    EXPECT_EQ(error.find("exception").text().rfind("STDIN read exceptionSTDIN parse error for string \"{oops\"", 0),
              0u)
        << error.dump();
    EXPECT_EQ(driver->next().find("id").text(), "after");
    // The first two bytes are valid UTF-8 and 0xFF never is. All three must come back unchanged in
    // the exception.
    driver->sendRaw("{\"cmd\":\"\xC3\xA9\xFF\",\"id\":\"high\"}\x02");
    EXPECT_EQ(driver->next().find("exception").text(), "Command \"\xC3\xA9\xFF\" not found");
}

TEST(CommandLine, HelpPrintsUsageAndExits) {
    sim::FakeSysfs sysfs;
    // Help is asked for alone, joined with another letter, and after an option with an argument.
    // In "-hc" the c has no argument, but the exact comparison below allows no complaint about it:
    // help ends the run first.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-h"}, {"-hc"}, {"-c", "name", "-h"}}) {
        DriverProcess driver({{"VARNO_SYSFS_ROOT", sysfs.root()}}, args);
        EXPECT_EQ(driver.waitExit(), std::optional<int>(0)) << args[0];
        EXPECT_EQ(driver.nextRaw(1s), std::nullopt) << args[0];
        EXPECT_EQ(driver.stderrText(), "Usage: " + testsupport::driverPath() +
                                           "\n\t-c <Configuration name> .. Use configuration name"
                                           "\n\t-h ....................... Print help (this message)"
                                           "\n\t-k ....................... Keep the TCUs' clocks: read them, never correct them"
                                           "\n\t--version ................ Print the version and exit\n")
            << args[0];
    }
}

TEST(CommandLine, BadOptionsPrintUsageOnceAndTheDriverRuns) {
    sim::FakeSysfs sysfs;
    // Two unknown letters, and a -c that comes last and so lacks its argument: three errors in one
    // command line, for which the usage may appear once.
    DriverProcess driver({{"VARNO_SYSFS_ROOT", sysfs.root()}}, {"-x", "-y", "-c"});
    // The greeter comes first on standard output, with no line feed before.
    const auto greeter = driver.nextRaw();
    ASSERT_TRUE(greeter.has_value()) << driver.stderrText();
    EXPECT_EQ(greeter->rfind("{\"id\":\"" + E + "\",\"info\":{\"data\":{", 0), 0u) << *greeter;
    driver.closeStdin();
    EXPECT_EQ(driver.waitExit(), std::optional<int>(0));
    // Read after the exit, when the text is complete.
    const std::string err = driver.stderrText();
    // Only the end of the line is compared, as the program name in front of it depends on how the
    // driver was started.
    EXPECT_NE(err.find("illegal option -- x\n"), std::string::npos) << err;
    EXPECT_NE(err.find("illegal option -- y\n"), std::string::npos) << err;
    EXPECT_NE(err.find("option requires an argument -- c\n"), std::string::npos) << err;
    const std::string usage = "Usage: " + testsupport::driverPath() + "\n";
    EXPECT_NE(err.find(usage), std::string::npos) << err;
    // The first and the last occurrence are at the same position only if there is exactly one.
    EXPECT_EQ(err.find(usage), err.rfind(usage)) << "usage printed more than once: " << err;
}

TEST(CommandLine, ConfigurationNameIsAcceptedAndChangesNothing) {
    sim::FakeSysfs sysfs;
    // The name may be separate or joined to the -c. After "--" the options are over, so "-h" there
    // is a plain argument and must not print the help.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-c", "plant.cnf"}, {"-cplant"}, {"--", "-h"}}) {
        DriverProcess driver({{"VARNO_SYSFS_ROOT", sysfs.root()}}, args);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(driver.nextRaw().has_value()) << args[0] << ": " << driver.stderrText();
        driver.send(R"({"cmd":"quit"})");
        EXPECT_EQ(driver.waitExit(), std::optional<int>(0)) << args[0];
        // Only the usage text is ruled out here; other output on standard error does not fail the
        // test.
        EXPECT_EQ(driver.stderrText().find("Usage"), std::string::npos) << args[0];
    }
}

}  // namespace
