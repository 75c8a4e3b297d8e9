// VarnoSim: simulated TCUs for trying the driver and the GUI without
// hardware. Registers each TCU's pty in a throw-away sysfs tree, prints the
// VARNO_SYSFS_ROOT that makes the driver list them, and runs until stopped.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/VersionOption.h"
#include "common/getopt.h"
#include "sim/Control.h"
#include "sim/RadioUnits.h"
#include "sim/Site.h"

namespace {

// main polls end 0 and the handler writes end 1, which turns a signal into input that poll can
// wait for. The pipe is made before the handlers are installed, so the handler does not meet the
// -1 values.
int signalPipe[2] = {-1, -1};

// Only write is called here, because a handler may use nothing but async-signal-safe functions.
// The byte stays in the pipe, so a signal that lands between two polls still ends the next one.
void onSignal(int) {
    char c = 1;
    ssize_t n = ::write(signalPipe[1], &c, 1);
    (void)n;
}

// The text goes to standard error, which keeps standard output for the VARNO_ lines and the
// command replies. The closing %s takes the help of the control commands.
void usage(const char* program) {
    std::fprintf(stderr,
                 "Usage: %s [options]\n"
                 "Starts simulated TCUs on pseudo-terminals and prints the VARNO_SYSFS_ROOT\n"
                 "under which the driver lists them as CP210x ports.\n"
                 "  -n COUNT    number of TCUs (default 1)\n"
                 "  -m R|D      operating mode (default D)\n"
                 "  -a A.B      network address of the first TCU (default 12.34);\n"
                 "              each further TCU gets the next second number\n"
                 "  -r A-B-C-D  radio address of the first TCU (default 01-02-03-04);\n"
                 "              each further TCU gets the next last number\n"
                 "  -o SECONDS  clock offset from local time (default 0)\n"
                 "  -f MS       radio frame period, 0 for none (default 1000)\n"
                 "  -b MS       restart time (default 200)\n"
                 "  --wire [BAUD]     pace each TCU's serial line at BAUD, 8N1 (default 115200)\n"
                 "  --latency MS      delay each direction by MS, as a USB bridge does\n"
                 "                    (default 1 with --wire, else 0; fractions allowed)\n"
                 "  --frames-per-s N  N radio frames a second from each TCU, kept up while the\n"
                 "                    driver is busy (in place of -f)\n"
                 "  --units N         radio units each TCU hears, 0 to 10000 (default 6): in\n"
                 "                    turn a luminaire unit A.B.0.1, a sensor A.(B+100).0.1,\n"
                 "                    A.B.0.2, ...; one frame in three is the TCU's own, the\n"
                 "                    others come from its units in turn, their signal\n"
                 "                    strengths wandering; every third unit from the third on\n"
                 "                    falls quiet for 150 s now and then (first after 60 s and\n"
                 "                    10 s more per place) and comes back\n"
                 "  -i          read control commands on standard input, one a line;\n"
                 "              each gets one reply line on standard output\n"
                 "  -s          stop when standard input closes\n"
                 "  -v          trace what each TCU receives on standard error\n"
                 "  -h          this text\n"
                 "  --version   print the version and exit\n"
                 "Stops on SIGINT or SIGTERM and removes its sysfs tree.\n\n"
                 "%s",
                 program, sim::Control::help().c_str());
}

// Takes the whole text or nothing: "12x" fails because end stops at the x, "" because end has not
// moved, and a number too large for long because strtol sets errno. On failure out keeps its old
// value, so a default survives.
bool parseInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits text into exactly count numbers from 0 to hi. out is cleared first, so after a failure it
// may hold just the leading fields and must not be used.
bool parseNumbers(const std::string& text, char sep, std::size_t count, long hi, std::vector<long>& out) {
    out.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The last field runs to the end of the text, so a surplus separator ends up inside it:
        // "1.2.3" with count 2 gives "1" and "2.3", and parseInt refuses the second.
        std::size_t end = i + 1 < count ? text.find(sep, start) : text.size();
        if (end == std::string::npos) return false;
        long v;
        if (!parseInt(text.substr(start, end - start).c_str(), 0, hi, v)) return false;
        out.push_back(v);
        start = end + 1;
    }
    return true;
}

// Reads a fraction and rounds it to whole microseconds: "0.25" becomes 250.
bool parseMilliseconds(const char* text, double hi, std::chrono::microseconds& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // The range test is written as a negated "inside" so that NaN, for which both comparisons are
    // false, is refused too.
    if (errno || end == text || *end || !(v >= 0 && v <= hi)) return false;
    out = std::chrono::microseconds(std::llround(v * 1000));
    return true;
}

// The long options, which the classic parser does not know: taken out of
// argv wherever they stand among the short ones (whose arguments are
// skipped, so "-o --wire" stays an offset), the rest left for the parser.
struct LongOptions {
    bool wire = false;
    long baud = sim::WireSettings::kDefaultBaud;
    // Left empty unless --latency is given, so that an explicit 0 can override the default that
    // --wire brings.
    std::optional<std::chrono::microseconds> latency;
    // Once set, even to 0, it takes the place of the frame period from -f.
    std::optional<long> framesPerSecond;
    long units = sim::RadioUnits::kDefaultCount;
};

bool isNumber(const char* text) { return *text != '\0' && std::strspn(text, "0123456789") == std::strlen(text); }

// Fills out with the long options and rest with pointers to the remaining elements; no strings are
// copied, so argv must outlive rest. On false, error holds the message and rest is unfinished,
// without its closing null.
bool takeLongOptions(int argc, char** argv, const char* optstring, LongOptions& out, std::vector<char*>& rest,
                     std::string& error) {
    rest.assign(argv, argv + 1);
    for (int i = 1; i < argc; ++i) {
        const std::string element = argv[i];
        if (element == "--" || element == "-" || element[0] != '-') {
            rest.insert(rest.end(), argv + i, argv + argc);  // the end of the options
            break;
        }
        if (element.compare(0, 2, "--") != 0) {
            rest.push_back(argv[i]);
            // The first letter that takes an argument takes the rest of the
            // element, or the next element.
            for (std::size_t c = 1; c < element.size(); ++c) {
                // In "-vn 3" the v has no colon in optstring and is passed over; n has one and
                // ends the element, so "3" is carried along unexamined. In "-n3" the argument is
                // already inside the element. An unknown letter is left for the short parser.
                const char* at = std::strchr(optstring, element[c]);
                if (at == nullptr || at[1] != ':') continue;
                if (c + 1 == element.size() && i + 1 < argc) rest.push_back(argv[++i]);
                break;
            }
            continue;
        }
        if (element == "--version") {
            rest.push_back(argv[i]);
            continue;
        }
        // "--latency=2" splits at index 9 into name and value. Without an equals sign find gives
        // npos, and substr then returns the whole element as the name.
        const std::size_t eq = element.find('=');
        const std::string name = element.substr(0, eq);
        std::optional<std::string> value;
        if (eq != std::string::npos) value = element.substr(eq + 1);
        // The value comes from behind the equals sign or else from the next element, whatever that
        // looks like: "--units --wire" takes "--wire" as the value, which parseInt then refuses.
        auto required = [&]() -> bool {
            if (!value && i + 1 < argc) value = argv[++i];
            if (!value) error = name + " needs a value";
            return value.has_value();
        };
        // Reads *value, so it may be called only when a value is present. It returns false so that
        // a caller can return its result directly.
        auto bad = [&] {
            error = "bad value for " + name + ": " + *value;
            return false;
        };
        if (name == "--wire") {
            out.wire = true;
            // The baud rate is optional, so the next element is taken only when it is all digits:
            // "--wire 9600" uses it, "--wire -v" leaves -v as an option and keeps the default
            // rate.
            if (!value && i + 1 < argc && isNumber(argv[i + 1])) value = argv[++i];
            if (value && !parseInt(value->c_str(), 1, 4000000, out.baud)) return bad();
        } else if (name == "--latency") {
            std::chrono::microseconds latency{};
            if (!required()) return false;
            if (!parseMilliseconds(value->c_str(), 10000, latency)) return bad();
            out.latency = latency;
        } else if (name == "--frames-per-s") {
            long n = 0;
            if (!required()) return false;
            if (!parseInt(value->c_str(), 0, 1000, n)) return bad();
            out.framesPerSecond = n;
        } else if (name == "--units") {
            if (!required()) return false;
            if (!parseInt(value->c_str(), 0, sim::RadioUnits::kMaxCount, out.units)) return bad();
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    // Ends the list with a null pointer as argv has it, which is why main subtracts one from the
    // size to get argc.
    rest.push_back(nullptr);
    return true;
}

// Keeps a trace on one line by writing control and non-ASCII bytes as hex, a newline as \x0A. The
// loop variable is unsigned because a negative char would be widened to more hex digits than b can
// hold.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1, offset = 0, framePeriod = 1000, bootDelay = 200;
    char mode = 'D';
    std::vector<long> address{12, 34}, radio{1, 2, 3, 4};
    bool stopOnStdin = false, trace = false, control = false;
    // One string serves takeLongOptions, versionRequested and getopt. A new short option belongs
    // here, with a colon if it takes an argument, or its argument could be mistaken for a long
    // option.
    const char* const options = "n:m:a:r:o:f:b:isvh";
    LongOptions longOptions;
    std::vector<char*> shortOptions;
    std::string longError;
    if (!takeLongOptions(argc, argv, options, longOptions, shortOptions, longError)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], longError.c_str());
        return 1;
    }
    argc = static_cast<int>(shortOptions.size()) - 1;
    argv = shortOptions.data();
    if (common::versionRequested(argc, argv, options)) {
        common::printVersion("VarnoSim");
        return 0;
    }
    sim::WireSettings wire;
    // Order matters: at() sets the rate and the default latency, then an explicit latency replaces
    // the latter. With --latency alone baud stays 0, so bytes are delayed but take no time on the
    // line.
    if (longOptions.wire) wire = sim::WireSettings::at(longOptions.baud);
    if (longOptions.latency) wire.latency = *longOptions.latency;
    int opt;
    while ((opt = common::getopt(argc, argv, options)) != -1) {
        bool ok = true;
        switch (opt) {
        case 'n': ok = parseInt(common::optarg, 1, 16, count); break;
        case 'm':
            // The second character must be the terminator, so "DR" is refused. An empty argument
            // fails the first test, and the second character is then not read.
            ok = (common::optarg[0] == 'R' || common::optarg[0] == 'D') && !common::optarg[1];
            mode = common::optarg[0];
            break;
        case 'a': ok = parseNumbers(common::optarg, '.', 2, 255, address); break;
        case 'r': ok = parseNumbers(common::optarg, '-', 4, 99, radio); break;
        case 'o': ok = parseInt(common::optarg, -100L * 366 * 86400, 100L * 366 * 86400, offset); break;
        case 'f': ok = parseInt(common::optarg, 0, 3600000, framePeriod); break;
        case 'b': ok = parseInt(common::optarg, 0, 600000, bootDelay); break;
        case 'i': control = true; break;
        case 's': stopOnStdin = true; break;
        case 'v': trace = true; break;
        case 'h': usage(argv[0]); return 0;
        default: usage(argv[0]); return 1;
        }
        if (!ok) {
            std::fprintf(stderr, "%s: bad value for -%c: %s\n", argv[0], opt, common::optarg);
            return 1;
        }
    }
    if (common::optind < argc) {
        usage(argv[0]);
        return 1;
    }

    if (pipe(signalPipe) != 0) {
        std::perror("pipe");
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A reader that closes our output makes writes fail instead of killing the process before its
    // destructors can run.
    signal(SIGPIPE, SIG_IGN);

    try {
        sim::Site site;
        std::mutex traceLock;
        // Every TCU, those added at run time too, from the options.
        auto prepare = [&](sim::Simulator& tcu, int i) {
            tcu.setMode(mode);
            // Numbers wrap within their range: from 12.254, TCU 2 gets 12.0. The radio address
            // below wraps its last number at 100 in the same way.
            tcu.setAddress(static_cast<int>(address[0]), static_cast<int>((address[1] + i) % 256));
            tcu.setRadioAddress(static_cast<int>(radio[0]), static_cast<int>(radio[1]), static_cast<int>(radio[2]),
                                static_cast<int>((radio[3] + i) % 100));
            tcu.setClockOffset(std::chrono::seconds(offset));
            tcu.setBootDelay(std::chrono::milliseconds(bootDelay));
            tcu.setWire(wire);
            tcu.setUnits(static_cast<int>(longOptions.units));
            // With neither a frame rate nor a period above 0, no frame setting is made at all.
            if (longOptions.framesPerSecond) {
                tcu.setFramesPerSecond(static_cast<int>(*longOptions.framesPerSecond));
            } else if (framePeriod > 0) {
                tcu.setFramePeriod(std::chrono::milliseconds(framePeriod));
                tcu.emitFrames(true);
            }
            if (trace) {
                // i is captured by value because the hook is called after prepare has returned.
                tcu.setReceiveHook([&traceLock, i](const std::string& text) {
                    std::lock_guard<std::mutex> lock(traceLock);
                    std::cerr << "TCU " << i << " received [" << printable(text) << "]" << std::endl;
                });
            }
        };
        for (long i = 0; i < count; ++i) {
            const int n = site.add();
            prepare(site.tcu(n), n);
        }
        sim::Control commands(site, prepare);
        std::cout << "VARNO_SYSFS_ROOT=" << site.root() << "\n";
        for (int i = 0; i < site.size(); ++i) std::cout << "VARNO_SIM_PORT=" << site.tcu(i).portName() << "\n";
        // Output to a pipe is buffered, so without this flush a program waiting for these lines
        // might not see them while we sit in poll.
        std::cout << std::flush;

        // poll ignores an entry with a negative descriptor and reports no events for it, so -1
        // leaves standard input unwatched.
        int inputFd = stopOnStdin || control ? 0 : -1;
        std::string pending;
        for (;;) {
            pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {inputFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                std::perror("poll");
                return 1;
            }
            // The signal pipe is looked at first, so a stop wins over commands that are waiting.
            if (fds[0].revents) break;
            // Tests for any event, not just POLLIN: a closed pipe may report only POLLHUP, and the
            // read below then returns 0.
            if (fds[1].revents) {
                char buf[4096];
                ssize_t n = ::read(0, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    if (stopOnStdin) break;  // end of input (or a broken one) stops us
                    inputFd = -1;            // no more commands; run on until a signal
                    continue;
                }
                // With -s alone the input is still read and thrown away; left unread, it would
                // make every poll return at once.
                if (!control) continue;
                // A read may end in mid-line. After "a\nb" the loop runs a and keeps b until its
                // newline comes; an unfinished line at the end of input is not run.
                pending.append(buf, static_cast<std::size_t>(n));
                for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                    std::string line = pending.substr(0, nl);
                    pending.erase(0, nl + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    const std::string reply = commands.execute(line);
                    // Flushed per reply, so that a caller can wait for one answer before it sends
                    // the next command.
                    if (!reply.empty()) std::cout << reply << "\n" << std::flush;
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
