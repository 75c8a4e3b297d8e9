// RS232::Serial over a real pseudo-terminal: the line settings the kernel
// holds, bytes both ways unchanged, the failure texts, exclusive use.
#include <termios.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>

#include "port/Serial.h"
#include "port/serial_termios_linux.h"
#include "tests/port/Pty.h"
#include "tests/support/PortHolder.h"

namespace {

using namespace std::chrono_literals;
using porttest::Pty;
using RS232::Serial;

// The slave's settings, read through the master (termios requests on a
// master act on its slave).
termios settingsOf(const Pty& pty) {
    // Zeroed first, so a failed call yields settings with no flags instead of stray memory. The
    // check is not fatal because fatal assertions cannot be used in a function that returns a
    // value.
    termios tio{};
    EXPECT_EQ(::tcgetattr(pty.master(), &tio), 0);
    return tio;
}

speed_t speedOf(const Pty& pty) {
    const termios tio = settingsOf(pty);
    return cfgetospeed(&tio);
}

// Turns a thrown message into a value that can be compared with EXPECT_EQ. "(no failure)" stands
// for a call that returned normally; exceptions not derived from std::runtime_error pass through
// and fail the test.
std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(Serial, OpensRawAtTheGivenSettings) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "desc");
    // Set while the port is closed, so the rate takes effect with the open below.
    port.setBaudRate(115200);
    port.open();
    ASSERT_TRUE(port.isOpen());
    const termios tio = settingsOf(pty);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
    EXPECT_EQ(cfgetispeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // No parity, one stop bit and no hardware flow control, which is what the initial codes 0 and
    // 0 stand for.
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // CLOCAL makes the line ignore the modem control lines, so a device that raises no carrier
    // still works; CREAD turns the receiver on.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // Without these the terminal would echo input back to the device, hold it until a line is
    // complete and turn bytes such as 0x03 into signals.
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // A blocking read under these values waits for one byte with no timer. The read that returns 0
    // on an empty buffer, tested further down, therefore does not come from these two settings.
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

// A pseudo-terminal keeps only some flags (Linux forces CS8 and drops
// parity on it), so the mapping of the codes is checked on termios itself.
TEST(SerialTermios, SettingCodesBecomeFlags) {
    // The order here is size, parity, stop bits, while configureLine takes size, stop bits,
    // parity. Keep the two apart when adding a case.
    struct Case {
        int byteSize, parity, stopBits;
        tcflag_t size, parityFlags, stopFlag;
    };
    // Parity codes: 0 none, 1 odd, 2 even, 3 mark, 4 space. Stop code 0 is one stop bit, and both
    // 1 and 2 set CSTOPB. In the row with high bytes, 0x104 is cut to 4, space parity, and 0x100
    // to 0, one stop bit.
    const Case cases[] = {
        {8, 0, 0, CS8, 0, 0},
        {7, 2, 0, CS7, PARENB, 0},
        {7, 1, 2, CS7, PARENB | PARODD, CSTOPB},
        {5, 0, 1, CS5, 0, CSTOPB},
        {6, 0x104, 0x100, CS6, PARENB | CMSPAR, 0},  // only the low byte of the codes counts
        {8, 3, 0, CS8, PARENB | PARODD | CMSPAR, 0},
    };
    for (const Case& c : cases) {
        termios tio{};
        // Start from a cooked terminal with flow control on.
        tio.c_iflag = ICRNL | IXON | IXOFF;
        tio.c_oflag = OPOST | ONLCR;
        tio.c_lflag = ICANON | ECHO | ISIG;
        // Starting with bits set shows that old values are cleared, not just added to. On Linux
        // CS8 has both size bits set, so or-ing CS7 onto it would leave 8 bits, and PARENB would
        // survive in the rows without parity.
        tio.c_cflag = CS8 | PARENB | CRTSCTS | HUPCL;
        std::string why;
        ASSERT_TRUE(RS232::configureLine(tio, 19200, c.byteSize, c.stopBits, c.parity, why)) << why;
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size) << c.byteSize;
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags) << c.parity;
        EXPECT_EQ(tio.c_cflag & CSTOPB, c.stopFlag) << c.stopBits;
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | IXOFF), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(cfgetospeed(&tio), B19200);
        EXPECT_EQ(cfgetispeed(&tio), B19200);
    }
}

TEST(SerialTermios, ValuesTermiosCannotExpressAreRefused) {
    struct Case {
        int baud, byteSize, stopBits, parity;
    };
    // Each row has one bad value: a rate with no termios constant, rate 0 (B0 means hang up),
    // sizes above 8 and below 5, a stop code past 2 and a parity code past 4. The fields stand in
    // the order of the call here.
    const Case cases[] = {{12345, 8, 0, 0}, {0, 8, 0, 0}, {9600, 9, 0, 0}, {9600, 4, 0, 0}, {9600, 8, 3, 0}, {9600, 8, 0, 5}};
    for (const Case& c : cases) {
        termios tio{};
        std::string why;
        EXPECT_FALSE(RS232::configureLine(tio, c.baud, c.byteSize, c.stopBits, c.parity, why))
            << c.baud << " " << c.byteSize << " " << c.stopBits << " " << c.parity;
        // The reason must be filled in on refusal, so a caller has something to report.
        EXPECT_FALSE(why.empty());
    }
}

TEST(Serial, ChangingASettingOfAnOpenPortReopensIt) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.open();
    EXPECT_EQ(speedOf(pty), B9600);
    // The setter alone has to bring the new rate to the kernel; the test does not call open again.
    port.setBaudRate(57600);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(speedOf(pty), B57600);
    port.setStopBits(2);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(settingsOf(pty).c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    // Still the one exclusive owner: the reopen released its own lock first.
    pty.send("x");
    char byte = 0;
    // Waits first because read does not block: it would return 0 if the byte had not reached the
    // slave yet.
    ASSERT_EQ(port.waitReadable(10000), 1);
    EXPECT_EQ(port.read(&byte, 1).count, 1);
    EXPECT_EQ(byte, 'x');
}

TEST(Serial, BytesPassUnchangedBothWays) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.setBaudRate(115200);
    port.open();
    std::string all;
    // The counter is an int so that it can reach 256 and end the loop. All byte values matter,
    // since a cooked terminal would change or swallow some of them, such as CR, the XON and XOFF
    // bytes and the interrupt character.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));

    ASSERT_EQ(port.write(all.data(), static_cast<int>(all.size())).count, 256);
    EXPECT_TRUE(port.flush().ok());
    EXPECT_EQ(pty.receive(256), all);

    pty.send(all);
    std::string got;
    char buffer[64];
    // Input may arrive in pieces and the buffer holds 64 bytes, so it takes at least four reads to
    // collect 256. A wait that times out ends the loop, and the comparison below then shows what
    // is missing.
    while (got.size() < all.size() && port.waitReadable(10000) == 1) {
        const int n = port.read(buffer, sizeof buffer).count;
        ASSERT_GE(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, all);
}

TEST(Serial, ReadWithNothingBufferedReturnsZero) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.open();
    char byte = 0;
    EXPECT_EQ(port.read(&byte, 1).count, 0);
    // A bound of 0 asks without waiting; the result 0 means nothing is there, as opposed to 1 for
    // readable.
    EXPECT_EQ(port.waitReadable(0), 0);
}

TEST(Serial, PendingInputIsDiscardedOnOpen) {
    Pty pty;
    {
        RS232::Serial first(pty.slaveName(), "");
        first.open();
        pty.send("stale");
        // Makes sure "stale" has reached the slave's input before the port closes with it unread.
        // Without the wait it might arrive later and the test would not cover leftover input.
        ASSERT_EQ(first.waitReadable(10000), 1);
    }
    // Sent while no slave is open, so this is input that came between two uses of the port. "new"
    // follows after the open and must be all that is read.
    pty.send("old");
    RS232::Serial port(pty.slaveName(), "");
    port.open();
    pty.send("new");
    ASSERT_EQ(port.waitReadable(10000), 1);
    char buffer[16] = {};
    std::string got;
    while (got.size() < 3 && port.waitReadable(10000) == 1) {
        const int n = port.read(buffer, sizeof buffer).count;
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, "new");
}

TEST(Serial, HangUpReadsAsInputOutputError) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.open();
    pty.hangUp();
    // A hang-up counts as readable, so a caller that waits and then reads finds out from the read
    // instead of waiting out its bound.
    EXPECT_EQ(port.waitReadable(10000), 1);
    char byte = 0;
    EXPECT_EQ(port.read(&byte, 1).error, RS232::SerialError::kHungUp);
    // The error repeats on the next read: it is a lasting state, not an event reported once.
    EXPECT_EQ(port.read(&byte, 1).error, RS232::SerialError::kHungUp);
    EXPECT_EQ(port.write("x", 1).count, 0);
    EXPECT_FALSE(port.write("x", 1).ok());
}

// The link thread's wait: a signal is kept until a wait takes it, wins
// over input that is ready beside it, and ends a wait that has no bound.
TEST(Serial, WaitWithAWakeEndsForInputOrSignal) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.open();
    common::Wake wake;
    // With bound 0, no signal and no input the wait returns at once as timed out.
    EXPECT_EQ(port.waitReadable(0, wake), Serial::kTimedOut);

    wake.signal();
    wake.signal();
    EXPECT_EQ(port.waitReadable(-1, wake), Serial::kWoken);
    EXPECT_EQ(port.waitReadable(0, wake), Serial::kTimedOut);  // both signals were one

    pty.send("x");
    ASSERT_EQ(port.waitReadable(10000, wake), Serial::kReadable);
    wake.signal();
    // The "x" is still unread, so both are ready and the signal has to win. It takes the signal
    // but not the input, which is why the next wait reports the port as readable.
    EXPECT_EQ(port.waitReadable(-1, wake), Serial::kWoken);
    EXPECT_EQ(port.waitReadable(-1, wake), Serial::kReadable);
    char byte = 0;
    EXPECT_EQ(port.read(&byte, 1).count, 1);
    EXPECT_EQ(byte, 'x');

    // The signal may come before or after the other thread starts to wait. Both orders must end in
    // kWoken, because an early signal is kept.
    auto waited = std::async(std::launch::async, [&] { return port.waitReadable(-1, wake); });
    wake.signal();
    // The wait has no bound, and both get and the destructor of a future from std::async block
    // until it returns. The byte sent below is therefore needed to turn a hang into a reported
    // failure.
    if (waited.wait_for(5s) != std::future_status::ready) {
        pty.send("!");  // lets the wait end, so the test can report
        ADD_FAILURE() << "the signal did not end the wait";
    }
    EXPECT_EQ(waited.get(), Serial::kWoken);
}

TEST(Serial, WaitWithAWakeSeesAHangUpAndAClosedPort) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.open();
    common::Wake wake;
    pty.hangUp();
    EXPECT_EQ(port.waitReadable(10000, wake), Serial::kReadable);
    char byte = 0;
    EXPECT_EQ(port.read(&byte, 1).error, RS232::SerialError::kHungUp);
    port.close();
    // Even with no bound the wait must return on a closed port, and it does so by its result,
    // where read and write throw.
    EXPECT_EQ(port.waitReadable(-1, wake), Serial::kFailed);
}

TEST(Serial, FailureTexts) {
    Pty pty;
    struct Case {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    const std::string slave = pty.slaveName();
    // Each case builds its own port, which is gone before the next case opens the same slave, so
    // the exclusive lock is free again. /dev/null can be opened but has no terminal settings,
    // hence the COMM state text. Bad settings are accepted by the setters and show up at open.
    const Case cases[] = {
        {"no such device",
         [] { RS232::Serial p("/dev/varno-no-such-port", ""); return failureOf([&] { p.open(); }); },
         "Unable to open file: /dev/varno-no-such-port"},
        {"not a terminal",
         [] { RS232::Serial p("/dev/null", ""); return failureOf([&] { p.open(); }); },
         "Unable to get COMM state: /dev/null"},
        {"unsupported baud rate",
         [&] { RS232::Serial p(slave, ""); p.setBaudRate(12345); return failureOf([&] { p.open(); }); },
         "Unable to set COMM state: " + slave},
        {"unsupported byte size",
         [&] { RS232::Serial p(slave, ""); p.setByteSize(9); return failureOf([&] { p.open(); }); },
         "Unable to set COMM state: " + slave},
        {"open twice",
         [&] { RS232::Serial p(slave, ""); p.open(); return failureOf([&] { p.open(); }); },
         "Already open: " + slave},
        {"read while closed",
         [&] { RS232::Serial p(slave, ""); char b; return failureOf([&] { p.read(&b, 1); }); },
         "Serial port is not open: " + slave},
        {"write while closed",
         [&] { RS232::Serial p(slave, ""); return failureOf([&] { p.write("x", 1); }); },
         "Serial port is not open: " + slave},
        {"flush while closed",
         [&] { RS232::Serial p(slave, ""); return failureOf([&] { p.flush(); }); },
         "Serial port is not open: " + slave},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(Serial, FailedOpenLeavesThePortClosedAndOpenable) {
    Pty pty;
    RS232::Serial port(pty.slaveName(), "");
    port.setBaudRate(12345);
    EXPECT_EQ(failureOf([&] { port.open(); }), "Unable to set COMM state: " + pty.slaveName());
    EXPECT_FALSE(port.isOpen());
    // Not "Already open: ", and not locked out by the failed attempt.
    port.setBaudRate(115200);
    EXPECT_EQ(failureOf([&] { port.open(); }), "(no failure)");
    EXPECT_TRUE(port.isOpen());
}

TEST(Serial, APortInUseElsewhereCannotBeOpened) {
    Pty pty;
    {
        testsupport::PortHolder other(pty.slaveName());
        RS232::Serial port(pty.slaveName(), "");
        // The text is the same as for a device that does not exist, so the message alone does not
        // tell a caller that the port is busy.
        EXPECT_EQ(failureOf([&] { port.open(); }), "Unable to open file: " + pty.slaveName());
        EXPECT_FALSE(port.isOpen());
    }
    // Two objects of this process compete the same way.
    RS232::Serial first(pty.slaveName(), "");
    // The lock belongs to the open port and not to the process, so a second object here is refused
    // just as another program is.
    first.open();
    RS232::Serial second(pty.slaveName(), "");
    EXPECT_EQ(failureOf([&] { second.open(); }), "Unable to open file: " + pty.slaveName());
    first.close();
    // The same object that was refused can open once the first has closed, with nothing to reset
    // in between.
    EXPECT_EQ(failureOf([&] { second.open(); }), "(no failure)");
}

TEST(Serial, MoveTakesEverythingAndLeavesTheInitialState) {
    Pty pty;
    RS232::Serial source(pty.slaveName(), "the desc");
    // Rate and parity differ from their initial values, so the checks below can tell a value that
    // was taken over from a default.
    source.setBaudRate(115200);
    source.setParity(2);
    source.open();

    RS232::Serial target(std::move(source));
    EXPECT_EQ(target.name(), pty.slaveName());
    EXPECT_EQ(target.description(), "the desc");
    EXPECT_EQ(target.baudRate(), 115200);
    EXPECT_EQ(target.parity(), 2);
    EXPECT_TRUE(target.isOpen());
    // Reading the source after the move is intended. The class promises a definite state: no name
    // or description, closed, and the initial 9600 baud, 8 data bits, parity code 0 and stop code
    // 0.
    EXPECT_EQ(source.name(), "");
    EXPECT_EQ(source.description(), "");
    EXPECT_EQ(source.baudRate(), 9600);
    EXPECT_EQ(source.byteSize(), 8);
    EXPECT_EQ(source.parity(), 0);
    EXPECT_EQ(source.stopBits(), 0);
    EXPECT_FALSE(source.isOpen());

    // Assigning over an open port closes it; the moved descriptor still works.
    Pty other;
    RS232::Serial assigned(other.slaveName(), "");
    assigned.open();
    assigned = std::move(target);
    // True once the last descriptor on that slave is closed, so a descriptor leaked by the
    // assignment would show up here as a timeout.
    EXPECT_TRUE(other.waitSlaveClosed());
    // The bytes come out at the first pair, which proves that the open descriptor itself travelled
    // through both moves and was not closed on the way.
    ASSERT_EQ(assigned.write("ok", 2).count, 2);
    EXPECT_EQ(pty.receive(2), "ok");
}

}  // namespace
