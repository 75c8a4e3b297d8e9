// Fault switches, restarts and the hang-ups of either side.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <termios.h>

#include "sim/Simulator.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using Lines = std::vector<std::string>;

namespace {

// The simulator is declared first because the port needs its name to open, and it is destroyed
// last. The port sits behind a pointer so that a test can close it with reset and open a new one.
struct Tcu : ::testing::Test {
    sim::Simulator sim;
    std::unique_ptr<DriverPort> port = std::make_unique<DriverPort>(sim.portName());

    // The lines returned include the closing "#receive" or "#err", so "H" gives two. The check is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    Lines ask(const std::string& letter) {
        EXPECT_TRUE(port->wake());
        port->send(letter);
        return port->answer();
    }
};

}  // namespace

TEST_F(Tcu, AnswerDelayHoldsBackEveryAnswerInOrder) {
    sim.setAnswerDelay(300ms);
    port->write("?");
    EXPECT_EQ(port->bytes(2, 50ms), "") << "nothing before the delay";
    EXPECT_EQ(port->bytes(2, 2s), std::string("\x06:"));
    // The "?" went out without a line end. The empty line ends it, so that "H" arrives as a text
    // of its own.
    port->send("");
    port->send("H");
    EXPECT_EQ(port->answer(3s), (Lines{"012.034.", "#receive"}));
    sim.setAnswerDelay(0ms);
    EXPECT_EQ(ask("M").size(), 2u);
}

TEST_F(Tcu, GarbageAndRawLinesGoOutAsGiven) {
    // The length is given because the text begins with a zero byte, at which a plain literal would
    // end and leave an empty string.
    sim.sendGarbage(std::string("\x00\xB0\x02xy", 5));
    EXPECT_EQ(port->bytes(5), std::string("\x00\xB0\x02xy", 5));
    sim.sendLine("stray");
    EXPECT_EQ(port->line(), "stray");
}

TEST_F(Tcu, IgnoresALetterTheNextTimes) {
    sim.ignoreLetter('E', 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(port->wake());
        port->send("E");
        EXPECT_EQ(port->line(150ms), std::nullopt) << "time " << i;
    }
    EXPECT_EQ(ask("E").size(), 5u);
    // The wake-up character can be ignored as well, and its count runs out the same way: the
    // second "?" is answered.
    sim.ignoreLetter('?', 1);
    port->write("?");
    EXPECT_EQ(port->bytes(1, 150ms), "");
    EXPECT_TRUE(port->wake());
}

TEST_F(Tcu, ErrForReceiveAndReplacedDataLine) {
    sim.errForReceive(true);
    EXPECT_EQ(ask("H"), (Lines{"012.034.", "#err"}));
    sim.errForReceive(false);
    // The replacement waits for a data line. The ">" after "Z" passes unchanged, then the value
    // read by "R" goes out as "999", and the next answer is normal again.
    sim.replaceNextDataLine("999");
    ASSERT_TRUE(port->wake());
    port->send("Z");
    EXPECT_EQ(port->line(), ">") << "prompts are not data lines";
    port->send("R");
    EXPECT_EQ(port->answer(), (Lines{"999", "#receive"}));
    EXPECT_EQ(ask("H"), (Lines{"012.034.", "#receive"})) << "replaced once";
}

TEST_F(Tcu, NoPromptAfterCStillTakesTheGroupText) {
    sim.noPromptAfterC(true);
    ASSERT_TRUE(port->wake());
    port->send("U");
    EXPECT_EQ(port->line(), ">");
    port->send("C");
    EXPECT_EQ(port->line(150ms), std::nullopt);
    // Only the prompt is missing, not the step in the dialogue: the text is still taken as group
    // 3, value 128.
    port->send("03.128");
    EXPECT_EQ(port->answer(), Lines{"#receive"});
    EXPECT_EQ(sim.fixedValue(3), 128);
}

TEST_F(Tcu, RestartsAfterTheBootDelay) {
    // The delay must be well above the 100 ms of silence checked below and below the 3 s allowed
    // for the closing "#receive".
    sim.setBootDelay(1000ms);
    struct Case {
        const char* name;
        Lines sent;  // after "?"; "\x03" is sent as the raw byte
    } cases[] = {{"break byte", {"\x03"}}, {"menu", {"Z", "X"}}};
    int boots = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(port->wake()) << c.name;
        for (const auto& t : c.sent) {
            if (t == "\x03") {
                port->write(t);
            } else {
                port->send(t);
                if (t == "Z") {
                    // The prompt is read here so that it cannot be mistaken for an answer in the
                    // silence check after the restart begins.
                    EXPECT_EQ(port->line(), ">") << c.name;
                }
            }
        }
        // While it boots it takes nothing in.
        port->write("?");
        EXPECT_EQ(port->bytes(1, 100ms), "") << c.name;
        EXPECT_EQ(port->line(3s), "#receive") << c.name;
        EXPECT_EQ(sim.bootCount(), ++boots) << c.name;
        EXPECT_EQ(ask("H").size(), 2u) << c.name;
    }
}

TEST_F(Tcu, SilentIgnoresTheBreakByte) {
    sim.setSilent(true);
    port->write("\x03");
    // Waiting until the byte is logged proves that it arrived, so the silence and the boot count
    // of 0 are not just a matter of timing.
    ASSERT_TRUE(sim.waitReceived("\x03", 2s));
    EXPECT_EQ(port->line(500ms), std::nullopt);
    EXPECT_EQ(sim.bootCount(), 0);
}

TEST_F(Tcu, HangUpAfterBytesCutsTheAnswer) {
    // The limit is set before the wake-up because its two bytes count too. The address line is 11
    // characters and a line end, which leaves "012" of the next line "012.034.".
    sim.hangUpAfterBytes(2 + 12 + 3);  // ACK and ":", the radio address line, three bytes more
    ASSERT_TRUE(port->wake());
    port->send("E");
    EXPECT_EQ(port->line(), "01-02-03-04");
    EXPECT_EQ(port->bytes(3), "012");
    EXPECT_TRUE(port->waitHangUp(3s));
    EXPECT_TRUE(sim.unplugged());
    EXPECT_TRUE(sim.driverClosed());
}

TEST_F(Tcu, HangUpNow) {
    sim.hangUp();
    EXPECT_TRUE(port->waitHangUp());
    EXPECT_TRUE(sim.unplugged());
    EXPECT_THROW(DriverPort again(sim.portName()), std::runtime_error) << "the device node is gone";
}

TEST_F(Tcu, SeesTheDriverCloseAndOpenAgain) {
    EXPECT_TRUE(sim.waitDriverAttached(2s));
    EXPECT_FALSE(sim.driverClosed());
    ASSERT_TRUE(port->wake());
    port->send("U");  // leaves a submenu open
    EXPECT_EQ(port->line(), ">");
    port.reset();
    EXPECT_TRUE(sim.waitDriverClosed(2s));
    EXPECT_FALSE(sim.driverAttached());
    // A new driver finds the TCU at rest and served as before.
    port = std::make_unique<DriverPort>(sim.portName());
    port->send("R");
    // In the "U" submenu "R" would read a value and end with "#receive". The ">" shows that the
    // new driver starts from the top menu, without a wake-up.
    EXPECT_EQ(port->line(), ">") << "\"R\" is the top menu's clock letter again";
    EXPECT_EQ(ask("H").size(), 2u);
    EXPECT_FALSE(sim.driverClosed());
}

TEST_F(Tcu, ExclusiveUseEndsWithTheDriversClose) {
    // A driver takes the port for itself; the next driver must still get it.
    DriverPort exclusive(sim.portName());
    // Both ports are already open here, since exclusive use makes later opens fail. Both must then
    // close before the driver counts as gone.
    ASSERT_EQ(ioctl(exclusive.fd(), TIOCEXCL), 0);
    port.reset();
    exclusive.close();
    ASSERT_TRUE(sim.waitDriverClosed(2s));
    DriverPort next(sim.portName());
    // Starting at -1 shows that the 0 checked below was written by the call.
    int flag = -1;
    ASSERT_EQ(ioctl(next.fd(), TIOCGEXCL, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(next.wake());
}

TEST_F(Tcu, WaitDriverClosedTimesOutWhileOpen) {
    ASSERT_TRUE(port->wake());
    EXPECT_FALSE(sim.waitDriverClosed(100ms));
}
