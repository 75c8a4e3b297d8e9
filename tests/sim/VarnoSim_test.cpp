// VarnoSim as a program: what it prints, the tree it registers, its TCUs'
// settings from the options, and how it stops.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness/DriverPort.h"
#include "harness/WatchedProgram.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

using client::Clock;

// VarnoSim run as a child on three pipes, its output read line by line.
class Program {
public:
    explicit Program(const std::vector<std::string>& args) : program_(optionsFor(args)) {}

    std::optional<std::string> line(std::chrono::milliseconds bound = 5s) {
        auto whole = [this](const std::string& out) { return out.find('\n', read_) != std::string::npos; };
        if (!program_.waitOut(whole, bound)) return std::nullopt;
        const std::string& out = program_.out();
        const std::size_t nl = out.find('\n', read_);
        std::string l = out.substr(read_, nl - read_);
        read_ = nl + 1;
        return l;
    }
    // Standard error until it closes or bound passes.
    std::string errText(std::chrono::milliseconds bound = 2s) {
        program_.waitStreamsEnd(bound);
        return program_.err();
    }
    void write(const std::string& text) {
        if (!program_.write(text, 5s)) throw std::runtime_error("write");
    }
    void closeStdin() { program_.closeInput(); }
    void signal(int sig) { program_.signal(sig); }
    // The exit code, or nothing when it did not end within bound.
    std::optional<int> waitExit(std::chrono::milliseconds bound = 5s) { return program_.waitExit(bound); }

private:
    static client::ChildOptions optionsFor(const std::vector<std::string>& args) {
        client::ChildOptions options;
        options.program = VARNO_SIM_PROGRAM;
        options.args = args;
        return options;
    }

    harness::WatchedProgram program_;
    std::size_t read_ = 0;  // where the next line starts in its output
};

std::string valueOf(const std::optional<std::string>& line, const std::string& key) {
    if (!line || line->rfind(key + "=", 0) != 0) return {};
    return line->substr(key.size() + 1);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Lines identity(const std::string& port) {
    DriverPort p(port);
    EXPECT_TRUE(p.wake());
    p.send("E");
    return p.answer();
}

}  // namespace

TEST(VarnoSim, RegistersItsTcusAndStopsWhenInputCloses) {
    Program sim({"-n", "2", "-f", "0", "-s"});
    const std::string root = valueOf(sim.line(), "VARNO_SYSFS_ROOT");
    ASSERT_FALSE(root.empty()) << sim.errText();
    Lines ports;
    for (int i = 0; i < 2; ++i) ports.push_back(valueOf(sim.line(), "VARNO_SIM_PORT"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ports[static_cast<std::size_t>(i)].rfind("/dev/", 0), 0u) << i;
        const fs::path entry = fs::path(root) / "class/tty" / ("ttyUSB" + std::to_string(i));
        EXPECT_NE(readFile(entry / "uevent").find("DEVNAME=" + ports[static_cast<std::size_t>(i)].substr(5) + "\n"),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(entry / "device"));
        EXPECT_EQ(identity(ports[static_cast<std::size_t>(i)]).size(), 5u) << i;
    }
    sim.closeStdin();
    EXPECT_EQ(sim.waitExit(), 0);
    EXPECT_FALSE(fs::exists(root));
}

TEST(VarnoSim, OptionsSetEachTcu) {
    Program sim({"-n", "2", "-m", "R", "-a", "7.9", "-r", "10-20-30-40", "-f", "0"});
    ASSERT_FALSE(valueOf(sim.line(), "VARNO_SYSFS_ROOT").empty()) << sim.errText();
    const std::string first = valueOf(sim.line(), "VARNO_SIM_PORT"), second = valueOf(sim.line(), "VARNO_SIM_PORT");
    Lines a = identity(first), b = identity(second);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(Lines(a.begin(), a.begin() + 3), (Lines{"10-20-30-40", "007.009.", "R"}));
    EXPECT_EQ(Lines(b.begin(), b.begin() + 3), (Lines{"10-20-30-41", "007.010.", "R"}));
}

// The line options pace the TCU's answers: no faster than the bytes cross
// the line (the identity answer is 56 bytes, 58 ms at 9600 baud), nor than
// four crossings of a latency (the wake-up and its answer, "E" and its).
TEST(VarnoSim, LineOptionsPaceEachTcu) {
    struct Case { Lines args; std::chrono::milliseconds atLeast; } cases[] = {
        {{"--wire", "9600", "--latency", "0"}, 58ms},
        {{"-f", "0", "--wire=9600", "--latency=0"}, 58ms},
        {{"--latency", "50"}, 200ms},
    };
    for (const Case& c : cases) {
        Lines args = c.args;
        args.insert(args.end(), {"-f", "0"});
        Program sim(args);
        ASSERT_FALSE(valueOf(sim.line(), "VARNO_SYSFS_ROOT").empty()) << args[0] << ": " << sim.errText();
        const std::string port = valueOf(sim.line(), "VARNO_SIM_PORT");
        const auto t0 = Clock::now();
        EXPECT_EQ(identity(port).size(), 5u) << args[0];
        EXPECT_GE(Clock::now() - t0, c.atLeast) << args[0];
    }
}

TEST(VarnoSim, FramesPerSecondKeepTheirRate) {
    Program sim({"--frames-per-s", "50", "-f", "0"});
    ASSERT_FALSE(valueOf(sim.line(), "VARNO_SYSFS_ROOT").empty()) << sim.errText();
    DriverPort port(valueOf(sim.line(), "VARNO_SIM_PORT"));
    // Frames begin once the driver has said something: the first at once,
    // the next on the rate's beat, which began with the program. At 50 a
    // second the sixth comes four periods after the driver spoke at the soonest.
    const auto spoke = Clock::now();
    port.write("\r");
    int frames = 0;
    const auto deadline = spoke + 5s;
    while (frames < 6 && Clock::now() < deadline) {
        const std::optional<std::string> line = port.line(1s);
        if (line && (line->rfind("#RX/", 0) == 0 || line->rfind("#TX/", 0) == 0)) ++frames;
    }
    ASSERT_EQ(frames, 6);
    EXPECT_GE(Clock::now() - spoke, 80ms);
}

TEST(VarnoSim, StopsOnSignalsAndRemovesItsTree) {
    for (int sig : {SIGTERM, SIGINT}) {
        Program sim({"-f", "0"});
        const std::string root = valueOf(sim.line(), "VARNO_SYSFS_ROOT");
        ASSERT_FALSE(root.empty()) << sim.errText();
        ASSERT_TRUE(fs::exists(root));
        sim.signal(sig);
        EXPECT_EQ(sim.waitExit(), 0) << sig;
        EXPECT_FALSE(fs::exists(root)) << sig;
    }
}

TEST(VarnoSim, RefusesBadOptions) {
    for (const Lines& args : {Lines{"-n", "0"}, Lines{"-m", "X"}, Lines{"-a", "1.300"}, Lines{"-r", "1-2-3"},
                              Lines{"-q"}, Lines{"stray"}, Lines{"--wire", "0"}, Lines{"--wire=fast"},
                              Lines{"--latency"}, Lines{"--latency", "-1"}, Lines{"--frames-per-s", "1001"},
                              Lines{"--units"}, Lines{"--units", "-1"}, Lines{"--units", "10001"}, Lines{"--units=six"},
                              Lines{"--bogus"}, Lines{"-o", "--wire"}}) {
        std::vector<std::string> a(args.begin(), args.end());
        Program sim(a);
        EXPECT_EQ(sim.waitExit(), 1) << args[0];
        EXPECT_FALSE(sim.errText().empty()) << args[0];
    }
    Program help({"-h"});
    EXPECT_EQ(help.waitExit(), 0);
    const std::string text = help.errText();
    EXPECT_NE(text.find("VARNO_SYSFS_ROOT"), std::string::npos);
    EXPECT_NE(text.find("unplug N"), std::string::npos) << "the control commands are listed";
}

TEST(VarnoSim, ControlCommandsOnStandardInput) {
    Program sim({"-i", "-f", "0", "-a", "3.5", "--units", "2"});
    const std::string root = valueOf(sim.line(), "VARNO_SYSFS_ROOT");
    ASSERT_FALSE(root.empty()) << sim.errText();
    const std::string first = valueOf(sim.line(), "VARNO_SIM_PORT");
    const fs::path tty = fs::path(root) / "class/tty";

    sim.write("add\n");
    const std::optional<std::string> added = sim.line();
    ASSERT_TRUE(added && added->rfind("ok 1 plugged /dev/", 0) == 0) << added.value_or("(none)");
    const std::string second = added->substr(std::string("ok 1 plugged ").size(), added->find(" SIM") - 13);
    EXPECT_TRUE(fs::exists(tty / "ttyUSB1"));
    // A TCU added at run time gets the options' settings with the next number.
    EXPECT_EQ(identity(second).at(1), "003.006.");

    sim.write("unplug 0\n");
    EXPECT_EQ(sim.line(), "ok 0 unplugged " + first + " SIM0000");
    EXPECT_FALSE(fs::exists(tty / "ttyUSB0"));
    sim.write("plug 0\n");
    const std::optional<std::string> back = sim.line();
    ASSERT_TRUE(back && back->rfind("ok 0 plugged /dev/", 0) == 0) << back.value_or("(none)");
    EXPECT_TRUE(fs::exists(tty / "ttyUSB0"));
    EXPECT_EQ(identity(back->substr(13, back->find(" SIM") - 13)).at(1), "003.005.");

    // The TCUs hear the units the options give.
    sim.write("units 1\n");
    EXPECT_EQ(sim.line(), "ok 2");
    EXPECT_EQ(sim.line(), "3.6.0.1 unit heard");
    EXPECT_EQ(sim.line(), "3.106.0.1 sensor heard");

    sim.write("no such thing\n");
    EXPECT_EQ(sim.line().value_or("").rfind("error: ", 0), 0u);
    // Without -s the end of the commands does not end the program.
    sim.closeStdin();
    EXPECT_EQ(sim.waitExit(300ms), std::nullopt);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
}

TEST(VarnoSim, EachTcuHearsAHandfulOfUnitsUnlessTold) {
    Program sim({"-i", "-f", "0"});
    ASSERT_FALSE(valueOf(sim.line(), "VARNO_SYSFS_ROOT").empty()) << sim.errText();
    sim.write("units 0\n");
    std::optional<std::string> line;
    while ((line = sim.line()) && line->rfind("ok ", 0) != 0) {
    }
    EXPECT_EQ(line, "ok 6");
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
}
