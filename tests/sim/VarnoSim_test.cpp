// VarnoSim as a program: what it prints, the tree it registers, its TCUs'
// settings from the options, and how it stops.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class Program {
public:
    explicit Program(const std::vector<std::string>& args) {
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            std::vector<char*> argv{const_cast<char*>(VARNO_SIM_PROGRAM)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VARNO_SIM_PROGRAM, argv.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        if (!exit_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) ::close(fd);
    }

    std::optional<std::string> line(std::chrono::milliseconds bound = 5s) {
        auto deadline = Clock::now() + bound;
        for (;;) {
            auto nl = out_buf_.find('\n');
            if (nl != std::string::npos) {
                std::string l = out_buf_.substr(0, nl);
                out_buf_.erase(0, nl + 1);
                return l;
            }
            if (!readInto(out_, out_buf_, deadline)) return std::nullopt;
        }
    }
    std::string errText(std::chrono::milliseconds bound = 2s) {
        auto deadline = Clock::now() + bound;
        while (readInto(err_, err_buf_, deadline)) {
        }
        return err_buf_;
    }
    void write(const std::string& text) {
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("write");
    }
    void closeStdin() {
        ::close(in_);
        in_ = -1;
    }
    void signal(int sig) { kill(pid_, sig); }
    // The exit code, or nothing when it did not end within bound.
    std::optional<int> waitExit(std::chrono::milliseconds bound = 5s) {
        auto deadline = Clock::now() + bound;
        while (!exit_) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (Clock::now() > deadline) return std::nullopt;
            // The child's stderr closes when it ends: wait on that, bounded.
            readInto(err_, err_buf_, std::min(deadline, Clock::now() + 50ms));
        }
        return exit_;
    }

private:
    static bool readInto(int fd, std::string& buf, Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) left = 0;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char b[4096];
        ssize_t n = ::read(fd, b, sizeof b);
        if (n <= 0) return false;
        buf.append(b, static_cast<std::size_t>(n));
        return true;
    }
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_buf_, err_buf_;
    std::optional<int> exit_;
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
    // Frames begin once the driver has said something; at 50 a second the
    // fifth comes four periods after the first at the soonest.
    const auto spoke = Clock::now();
    port.write("\r");
    int frames = 0;
    const auto deadline = spoke + 5s;
    while (frames < 5 && Clock::now() < deadline) {
        const std::optional<std::string> line = port.line(1s);
        if (line && (line->rfind("#RX/", 0) == 0 || line->rfind("#TX/", 0) == 0)) ++frames;
    }
    ASSERT_EQ(frames, 5);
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
    Program sim({"-i", "-f", "0", "-a", "3.5"});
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

    sim.write("no such thing\n");
    EXPECT_EQ(sim.line().value_or("").rfind("error: ", 0), 0u);
    // Without -s the end of the commands does not end the program.
    sim.closeStdin();
    EXPECT_EQ(sim.waitExit(300ms), std::nullopt);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
}
