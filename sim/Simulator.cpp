#include "sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "common/System.h"
#include "sim/Console.h"
#include "sim/FrameStorm.h"
#include "sim/RadioUnits.h"
#include "sim/Pty.h"
#include "sim/TcuState.h"
#include "sim/Wire.h"

namespace sim {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool SceneryEntry::operator==(const SceneryEntry& o) const {
    return hour == o.hour && minute == o.minute && dom == o.dom && month == o.month && days == o.days &&
           grNo == o.grNo && br == o.br;
}

namespace {

// Frames wait for a pause in the driver's traffic so they do not fall into a
// dialogue that is about to begin.
constexpr milliseconds kQuietBeforeFrame{50};
constexpr std::size_t kMaxLine = 65536;
// Closing the master throws away what the driver has not read yet, so a
// hang-up after some bytes waits this long for the driver to take them.
constexpr milliseconds kHangUpGrace{250};
// The serving thread's timer slack on a paced line: a byte takes 87 us at
// 115200 baud, and the default slack of 50 us would blur that.
constexpr unsigned long kPacedTimerSlackNs = 1000;

// A paced line hands bytes on in groups, each once its last byte has
// arrived, so that the pty and both sides wake once a group rather than
// once a byte. A byte the other side may act on at once (a control byte
// such as CR or ACK, the prompt's ":", the wake-up "?") ends its group, and
// so does every kMaxGroup-th byte; no byte comes early, and none of a
// line's text later than its CR.
constexpr std::size_t kMaxGroup = 16;
// What a paced line holds of the driver's bytes before the pty's own buffer
// has to take the rest, so that a driver writing faster than the line waits
// for room as it would on a real port.
constexpr std::size_t kLineBuffer = 4096;

bool endsGroup(char c) { return static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '?'; }

// One past the last byte of the group that begins at from.
std::size_t groupEnd(const std::string& bytes, std::size_t from) {
    const std::size_t limit = std::min(bytes.size(), from + kMaxGroup);
    for (std::size_t i = from; i < limit; ++i)
        if (endsGroup(bytes[i])) return i + 1;
    return limit;
}

// How many of bytes (from their start) may be handed on when carried of them have arrived.
std::size_t wholeGroups(const std::string& bytes, std::size_t from, std::size_t carried) {
    for (std::size_t end; from < carried && (end = groupEnd(bytes, from)) <= carried;) from = end;
    return from;
}

}  // namespace

bool keepLineTime(std::string& why) {
    prctl(PR_SET_TIMERSLACK, kPacedTimerSlackNs, 0, 0, 0);
    return common::raiseCurrentThreadPriority(why);
}

struct Simulator::Impl {
    struct Output {
        Clock::time_point due;
        std::string bytes;
        bool hangUpAfter = false;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;

    TcuState state;
    DialogueFaults faults;
    Console console{state, faults};
    Pty pty;
    int wakeRead = -1, wakeWrite = -1;
    std::thread thread;
    bool stopping = false;

    // The driver's bytes as read from the pty, on their way to the TCU over
    // a paced line.
    struct Heard {
        std::string bytes;
        WireLine::Span span;
        std::size_t taken = 0;          // bytes the TCU has heard
    };

    std::string lineBuffer;
    std::deque<Output> output;
    std::size_t outputOffset = 0;       // bytes of output.front() already written
    bool writeBlocked = false;          // the pty took no more: wait until it does
    Clock::time_point lastDue{};
    Clock::time_point lastInput{};
    Clock::time_point heardAt{};        // when the byte the TCU is acting on reached it

    WireSettings wire;                  // not paced: the pty's own speed
    WireLine toDriver, toTcu;
    std::optional<WireLine::Span> frontOnLine;  // output.front() handed to the line
    std::deque<Heard> heard;
    LineBytes crossed;
    bool timeKept = false;              // the serving thread keeps a paced line's time

    bool silent = false, noAck = false;
    milliseconds answerDelay{0};
    milliseconds bootDelay{200};
    bool booting = false;
    Clock::time_point bootEnd{};
    long hangUpBudget = -1;             // bytes still allowed before hanging up; -1: no limit
    bool hangUpRequested = false;
    bool dying = false;                 // a hang-up is under way: nothing more is said
    Clock::time_point hangUpAt{};
    bool unplugged = false;
    int opens = 0;                      // open descriptions of the port besides ours
    bool driverClosed = false;          // the last of them was closed
    bool driverSeen = false;            // bytes came since the port was opened

    bool frames = false;
    bool steadyFrames = false;          // at their rate whatever the driver does
    Clock::duration framePeriod{milliseconds(1000)};
    Clock::time_point nextFrame{};
    unsigned frameSeq = 0;
    RadioUnits units;
    Clock::time_point started = Clock::now();  // the units' quiet spells count from here
    std::deque<std::string> waitingLines;
    FrameStorm storm;

    std::vector<std::string> received;
    std::function<void(const std::string&)> receiveHook;
    std::vector<std::string> toHook;    // logged texts the hook has not seen yet
    bool hookBusy = false;              // the serving thread is inside the hook
    int boots = 0;

    Impl() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error(std::string("Simulator: pipe: ") + std::strerror(errno));
        wakeRead = fds[0];
        wakeWrite = fds[1];
        noteWatch();
    }
    ~Impl() {
        ::close(wakeRead);
        ::close(wakeWrite);
    }

    void noteWatch() {
        if (!pty.watchError().empty()) {
            // The port then counts as always open: answers go out, closes go unseen.
            opens = 1;
            std::cerr << "Simulator: " << pty.watchError() << "; the driver's close of " << pty.slaveName()
                      << " will not be seen\n";
        }
    }

    std::unique_lock<std::mutex> hold() const { return std::unique_lock<std::mutex>(mutex); }

    void wake() const {
        char c = 1;
        // A full pipe already holds a wake-up, so a failed write loses nothing.
        ssize_t n = ::write(wakeWrite, &c, 1);
        (void)n;
    }

    // --- under the mutex ---------------------------------------------------
    void log(const std::string& text) {
        received.push_back(text);
        if (receiveHook) toHook.push_back(text);
        changed.notify_all();
    }

    // The TCU says bytes from due on (after what it queued before).
    void enqueue(std::string bytes, Clock::time_point due, bool hangUpAfter = false) {
        if ((bytes.empty() && !hangUpAfter) || dying) return;
        due = std::max(due, lastDue);
        lastDue = due;
        output.push_back(Output{due, std::move(bytes), hangUpAfter});
    }

    std::string nextFrameText() { return formatFrame(frameAt(frameSeq++)); }
    FrameStorm::FrameText frameText() {
        return [this] { return nextFrameText(); };
    }

    // Answers from the moment the TCU heard what it answers, so that late
    // wake-ups of this thread do not add up over a dialogue.
    void answer(const Console::Reply& reply, Clock::time_point heard) {
        enqueue(storm.intoAnswer(reply.bytes, frameText()), heard + answerDelay, reply.hangUp);
        if (reply.restart) restart(heard);
    }

    void dropOutput() {
        output.clear();
        outputOffset = 0;
        frontOnLine.reset();
        writeBlocked = false;
        storm.reset();
    }

    void restart(Clock::time_point at) {
        ++boots;
        console.breakByte();
        dropOutput();
        lastDue = at;
        booting = true;
        bootEnd = at + bootDelay;
        changed.notify_all();
    }

    // One byte from the driver, heard at heardAt.
    void onByte(char b) {
        ++crossed.toTcu;
        lastInput = heardAt;
        driverSeen = true;
        // A frame begun before the driver spoke ends before any answer.
        if (storm.holding() && !silent && !dying) enqueue(storm.takeTail(), heardAt);
        if (b == '\x03') {
            log("\x03");
            lineBuffer.clear();
            if (!silent && !dying) restart(heardAt);
        } else if (b == '\r') {
            if (lineBuffer.empty()) return;
            std::string text;
            text.swap(lineBuffer);
            log(text);
            if (!silent && !booting && !dying) answer(console.line(text), heardAt);
        } else if (b == '\n') {
            // Lines end with CR alone; a line feed carries nothing.
        } else if (b == '?' && lineBuffer.empty()) {
            // The wake-up is answered at once: the driver sends the CR
            // only after it has seen the ACK byte.
            log("?");
            if (!silent && !booting && !dying && console.wake())
                enqueue(storm.aroundPrompt(noAck ? "" : "\x06", frameText()), heardAt + answerDelay);
        } else if (lineBuffer.size() < kMaxLine) {
            lineBuffer += b;
        }
    }

    // What the pty gave: the TCU hears it at once on an unpaced line, else
    // once the line has carried it.
    void took(const char* data, std::size_t n, Clock::time_point now) {
        if (!wire.paced()) {
            heardAt = now;
            for (std::size_t i = 0; i < n; ++i) onByte(data[i]);
            return;
        }
        heard.push_back(Heard{std::string(data, n), toTcu.send(now, n), 0});
    }

    std::size_t inFlight() const {
        std::size_t n = 0;
        for (const Heard& h : heard) n += h.bytes.size() - h.taken;
        return n;
    }
    bool lineFull() const { return wire.paced() && inFlight() >= kLineBuffer; }

    // Reads what the pty holds of the driver's bytes, as far as the line has room.
    void readDriver() {
        char buf[4096];
        ssize_t n;
        while (!lineFull() && (n = ::read(pty.master(), buf, sizeof buf)) > 0)
            took(buf, static_cast<std::size_t>(n), Clock::now());
    }

    // The bytes on the line that have reached the TCU by now (all of them
    // when everything in flight is to be heard at once).
    void hearArrived(Clock::time_point now, bool everything = false) {
        while (!heard.empty()) {
            Heard& h = heard.front();
            const std::size_t upTo = everything ? h.bytes.size() : toTcu.arrivedBy(h.span, now);
            for (; h.taken < upTo; ++h.taken) {
                heardAt = everything ? now : toTcu.arrival(h.span, h.taken);
                onByte(h.bytes[h.taken]);
            }
            if (h.taken < h.bytes.size()) return;
            heard.pop_front();
        }
    }

    // New settings for bytes handed to the line from now on; what is under
    // way goes on at the new pace from here.
    void setWire(const WireSettings& settings) {
        const Clock::time_point now = Clock::now();
        wire = settings;
        toDriver = WireLine(settings);
        toTcu = WireLine(settings);
        if (!wire.paced()) {
            hearArrived(now, true);
        } else {
            for (Heard& h : heard) {
                h.bytes.erase(0, h.taken);
                h.taken = 0;
                h.span = toTcu.send(now, h.bytes.size());
            }
        }
        if (!output.empty()) {
            output.front().bytes.erase(0, outputOffset);
            output.front().due = std::max(output.front().due, now);
            outputOffset = 0;
        }
        frontOnLine.reset();
    }

    void dieSoon() {
        dying = true;
        dropOutput();
        hangUpAt = Clock::now() + kHangUpGrace;
    }

    void unplug() {
        pty.close();
        unplugged = true;
        dropOutput();
        heard.clear();
        changed.notify_all();
    }

    // Under the mutex, while unplugged: the serving thread polls no pty then.
    void plugIn() {
        pty.reopen();
        unplugged = dying = hangUpRequested = false;
        hangUpBudget = -1;
        opens = 0;
        noteWatch();
        driverClosed = driverSeen = booting = false;
        lineBuffer.clear();
        dropOutput();
        heard.clear();
        toDriver = WireLine(wire);
        toTcu = WireLine(wire);
        lastDue = Clock::now();
        console.breakByte();
        changed.notify_all();
    }

    void onDriverClosed() {
        // What the driver wrote before it closed belongs to it.
        hearArrived(Clock::now(), true);
        if (wire.paced()) {
            readDriver();
            hearArrived(Clock::now(), true);
        }
        driverClosed = true;
        driverSeen = false;
        lineBuffer.clear();
        dropOutput();
        console.breakByte();  // a new driver finds the TCU at rest
        changed.notify_all();
    }

    // Writes what is due (on a paced line: what the line has carried), as far
    // as the pty takes it and the hang-up budget allows.
    void writeDue() {
        writeBlocked = false;
        while (!output.empty() && !unplugged) {
            const Clock::time_point now = Clock::now();
            Output& o = output.front();
            if (o.due > now) return;
            std::size_t carried = o.bytes.size();
            if (wire.paced()) {
                if (!frontOnLine) frontOnLine = toDriver.send(o.due, o.bytes.size());
                carried = wholeGroups(o.bytes, outputOffset, toDriver.arrivedBy(*frontOnLine, now));
            }
            std::size_t left = carried - outputOffset;
            if (hangUpBudget >= 0 && static_cast<long>(left) > hangUpBudget) left = static_cast<std::size_t>(hangUpBudget);
            if (left > 0) {
                ssize_t n = ::write(pty.master(), o.bytes.data() + outputOffset, left);
                if (n < 0) {
                    if (errno == EAGAIN) {
                        writeBlocked = true;
                        return;
                    }
                    if (errno == EINTR) continue;
                    // EIO: no slave open; what was meant for the driver is lost.
                    onDriverClosed();
                    return;
                }
                outputOffset += static_cast<std::size_t>(n);
                crossed.toDriver += static_cast<std::uint64_t>(n);
                if (hangUpBudget >= 0) hangUpBudget -= n;
            }
            if (hangUpBudget == 0) {
                dieSoon();
                return;
            }
            if (outputOffset < carried) continue;      // the pty took part: try the rest
            if (outputOffset < o.bytes.size()) return;  // the rest is still on the line
            bool hang = o.hangUpAfter;
            output.pop_front();
            outputOffset = 0;
            frontOnLine.reset();
            changed.notify_all();
            if (hang) {
                dieSoon();
                return;
            }
        }
    }

    // No dialogue open and nothing on its way: a frame may go out once the
    // driver has been quiet for a moment.
    bool lineFree() const {
        // Until the driver has said something the port may not be open, and
        // frames would only pile up in the pty for a later reader.
        return driverSeen && opens > 0 && !silent && !booting && !dying && output.empty() && lineBuffer.empty() &&
               console.betweenDialogues() && !storm.holding();
    }
    bool quietLine(Clock::time_point now) const { return lineFree() && now - lastInput >= kQuietBeforeFrame; }

    RadioFrame frameAt(unsigned seq) {
        ClockReading t = state.clock.now();
        const int ip0 = state.address[0], ip1 = state.address[1];
        // One frame in three is the TCU's own; the others come from its
        // units and sensors in turn, whose values wander so that a watching
        // GUI shows movement. With every unit quiet the TCU's own go on.
        std::optional<RadioFrame> heard;
        if (seq % 3 != 0) heard = units.next(seq % 3 == 2, ip0, ip1, Clock::now() - started);
        RadioFrame f = heard ? *heard : tcuFrame("TX", ip0, ip1, static_cast<int>(seq * 23 % 256), -1);
        f.hour = t.hour;
        f.minute = t.minute;
        f.counter = static_cast<int>(seq % 256);
        return f;
    }

    // Steady frames go out between the TCU's own answers, dialogues or not,
    // as a busy radio site's do; inside a menu, and while the TCU is still
    // sending, they wait.
    bool frameMayInterleave() const {
        return driverSeen && opens > 0 && !silent && !booting && !dying && output.empty() &&
               console.betweenDialogues() && !storm.holding();
    }

    void timers(Clock::time_point now) {
        if (booting && now >= bootEnd) {
            booting = false;
            answer(console.booted(), bootEnd);
        }
        if (lineFree()) {
            const std::string head = storm.between(now, frameText());
            if (!head.empty()) enqueue(head, now);
        }
        if (quietLine(now) && !waitingLines.empty()) {
            enqueue(waitingLines.front() + "\r", now);
            waitingLines.pop_front();
        } else if (frames && steadyFrames) {
            if (now >= nextFrame && frameMayInterleave()) {
                enqueue(nextFrameText() + "\r", nextFrame);
                // The rate holds; frames held back meanwhile are not made up.
                nextFrame += framePeriod;
                if (nextFrame <= now) nextFrame = now + framePeriod;
            }
        } else if (frames && quietLine(now) && now >= nextFrame) {
            enqueue(nextFrameText() + "\r", now);
            nextFrame = now + framePeriod;
        }
    }

    // The nearest of the deadlines that are in force; max() for none.
    Clock::time_point nextDeadline(Clock::time_point now) const {
        Clock::time_point next = Clock::time_point::max();
        if (dying) next = hangUpAt;
        // A blocked write waits for the pty to take bytes, not for a time.
        if (!output.empty() && opens > 0 && !writeBlocked) {
            const Output& o = output.front();
            if (frontOnLine && outputOffset < o.bytes.size())
                next = std::min(next, toDriver.arrival(*frontOnLine, groupEnd(o.bytes, outputOffset) - 1));
            else
                next = std::min(next, o.due);
        }
        if (!heard.empty()) {
            const Heard& h = heard.front();
            next = std::min(next, toTcu.arrival(h.span, groupEnd(h.bytes, h.taken) - 1));
        }
        if (booting) next = std::min(next, bootEnd);
        if (frames && steadyFrames && frameMayInterleave()) next = std::min(next, nextFrame);
        const bool quietFrames = frames && !steadyFrames;
        if ((quietFrames || !waitingLines.empty()) && lineFree()) {
            Clock::time_point t = std::max(lastInput + kQuietBeforeFrame, waitingLines.empty() ? nextFrame : now);
            next = std::min(next, t);
        }
        if (lineFree())
            if (const auto storming = storm.nextBetween()) next = std::min(next, *storming);
        return next;
    }

    // A TCU is hardware: on a paced line its timing must not wait for
    // whatever else the PC runs, so the serving thread takes real-time
    // priority where it may (as the driver's link threads do); where it may
    // not, it keeps time as well as the machine lets it.
    void keepTime() {
        if (timeKept || !wire.paced()) return;
        timeKept = true;
        std::string why;
        keepLineTime(why);
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            keepTime();
            Clock::time_point now = Clock::now();
            if (!unplugged && (hangUpRequested || (dying && now >= hangUpAt))) unplug();
            if (!unplugged) {
                hearArrived(now);
                timers(now);
                if (opens > 0) writeDue();
            }
            now = Clock::now();
            pollfd fds[3] = {{wakeRead, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
            if (!unplugged) {
                fds[1].fd = pty.master();
                fds[1].events = lineFull() ? 0 : POLLIN;
                if (opens > 0 && writeBlocked) fds[1].events |= POLLOUT;
                fds[2].fd = pty.watch();  // -1 when not watched: poll skips it
                fds[2].events = POLLIN;
            }
            const Clock::time_point deadline = unplugged ? Clock::time_point::max() : nextDeadline(now);
            std::vector<std::string> hookTexts;
            hookTexts.swap(toHook);
            auto hook = receiveHook;
            hookBusy = hook && !hookTexts.empty();
            lock.unlock();
            if (hookBusy)
                for (const auto& t : hookTexts) hook(t);
            lock.lock();
            if (hookBusy) {
                hookBusy = false;
                changed.notify_all();
            }
            timespec wait{};
            if (deadline != Clock::time_point::max()) {
                // From the time after the hook, which may have taken a while.
                const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                wait.tv_sec = static_cast<time_t>(ns / 1000000000);
                wait.tv_nsec = static_cast<long>(ns % 1000000000);
            }
            lock.unlock();
            int r = ::ppoll(fds, 3, deadline == Clock::time_point::max() ? nullptr : &wait, nullptr);
            lock.lock();
            if (r < 0 && errno != EINTR) {
                std::cerr << "Simulator: poll: " << std::strerror(errno) << "\n";
                return;
            }
            if (fds[0].revents & POLLIN) {
                char buf[64];
                while (::read(wakeRead, buf, sizeof buf) > 0) {
                }
            }
            if (unplugged) continue;
            // What the driver wrote before it closed belongs to it: read first.
            if (fds[1].revents & POLLIN) readDriver();
            if (fds[1].revents & (POLLHUP | POLLERR)) {
                // Our own slave descriptor keeps the pty up, so this is no close
                // of the driver's: the pty itself failed.
                std::cerr << "Simulator: " << pty.slaveName() << " hung up\n";
                unplug();
                continue;
            }
            if (fds[2].revents & POLLIN) {
                const int before = opens;
                pty.takeOpenChanges(opens, [this] {
                    pty.release();
                    onDriverClosed();
                });
                if (opens > 0 && (before == 0 || driverClosed)) {
                    driverClosed = false;
                    changed.notify_all();
                }
            }
        }
    }
};

Simulator::Simulator() : impl_(std::make_unique<Impl>()) {
    impl_->thread = std::thread([this] { impl_->serve(); });
}

Simulator::~Simulator() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake();
    impl_->thread.join();
}

std::string Simulator::portName() const {
    auto lock = impl_->hold();
    return impl_->pty.slaveName();
}

// Every member takes the lock; setters that bring new deadlines or output
// also wake the serving thread so that they take effect at once.

void Simulator::setClockOffset(std::chrono::seconds offset) {
    auto lock = impl_->hold();
    impl_->state.clock.setOffset(offset);
}
std::chrono::seconds Simulator::clockOffset() const {
    auto lock = impl_->hold();
    return impl_->state.clock.offset();
}
void Simulator::setMode(char mode) {
    if (mode != 'R' && mode != 'D') throw std::invalid_argument("Simulator: mode must be 'R' or 'D'");
    auto lock = impl_->hold();
    impl_->state.mode = mode;
}
char Simulator::mode() const {
    auto lock = impl_->hold();
    return impl_->state.mode;
}
void Simulator::setAddress(int ip0, int ip1) {
    auto lock = impl_->hold();
    impl_->state.address = {ip0, ip1};
}
std::array<int, 2> Simulator::address() const {
    auto lock = impl_->hold();
    return impl_->state.address;
}
void Simulator::setRadioAddress(int m0, int m1, int m2, int m3) {
    auto lock = impl_->hold();
    impl_->state.radio = {m0, m1, m2, m3};
}
std::array<int, 4> Simulator::radioAddress() const {
    auto lock = impl_->hold();
    return impl_->state.radio;
}
void Simulator::setBootDelay(std::chrono::milliseconds delay) {
    auto lock = impl_->hold();
    impl_->bootDelay = delay;
}
std::chrono::milliseconds Simulator::bootDelay() const {
    auto lock = impl_->hold();
    return impl_->bootDelay;
}
int Simulator::controlSetting() const {
    auto lock = impl_->hold();
    return impl_->state.controlSetting;
}
void Simulator::setControlSetting(int cs) {
    auto lock = impl_->hold();
    impl_->state.controlSetting = cs;
}
int Simulator::fixedValue(int group) const {
    if (group < 1 || group > 16) throw std::out_of_range("Simulator: group must be 1..16");
    auto lock = impl_->hold();
    return impl_->state.fixed[static_cast<std::size_t>(group - 1)];
}
void Simulator::setFixedValue(int group, int value) {
    if (group < 1 || group > 16) throw std::out_of_range("Simulator: group must be 1..16");
    auto lock = impl_->hold();
    impl_->state.fixed[static_cast<std::size_t>(group - 1)] = value < 0 ? -1 : value;
}
int Simulator::maxBrightness() const {
    auto lock = impl_->hold();
    return impl_->state.maxBrightness;
}
void Simulator::setMaxBrightness(int value) {
    auto lock = impl_->hold();
    impl_->state.maxBrightness = value;
}
std::vector<int> Simulator::programTable() const {
    auto lock = impl_->hold();
    return std::vector<int>(impl_->state.watts.begin(), impl_->state.watts.end());
}
void Simulator::setProgramTable(const std::vector<int>& watts) {
    auto lock = impl_->hold();
    impl_->state.watts.fill(0);
    for (std::size_t i = 0; i < watts.size() && i < impl_->state.watts.size(); ++i) impl_->state.watts[i] = watts[i];
}
std::vector<SceneryEntry> Simulator::scenery() const {
    auto lock = impl_->hold();
    return impl_->state.scenery;
}
void Simulator::setScenery(const std::vector<SceneryEntry>& entries) {
    auto lock = impl_->hold();
    impl_->state.scenery = entries;
}
bool Simulator::debug() const {
    auto lock = impl_->hold();
    return impl_->state.debug;
}
void Simulator::setDebug(bool on) {
    auto lock = impl_->hold();
    impl_->state.debug = on;
}
std::string Simulator::lastBrightnessCommand() const {
    auto lock = impl_->hold();
    return impl_->state.lastBrightnessCommand;
}

std::vector<std::string> Simulator::received() const {
    auto lock = impl_->hold();
    return impl_->received;
}
void Simulator::clearReceived() {
    auto lock = impl_->hold();
    impl_->received.clear();
}
bool Simulator::waitReceived(const std::string& text, std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, bound, [&] {
        return std::find(impl_->received.begin(), impl_->received.end(), text) != impl_->received.end();
    });
}
void Simulator::setReceiveHook(std::function<void(const std::string&)> hook) {
    auto lock = impl_->hold();
    impl_->receiveHook = std::move(hook);
    // Once this returns the old hook is not running (unless we are inside it).
    if (std::this_thread::get_id() != impl_->thread.get_id())
        impl_->changed.wait(lock, [&] { return !impl_->hookBusy; });
}
int Simulator::bootCount() const {
    auto lock = impl_->hold();
    return impl_->boots;
}
bool Simulator::waitDriverClosed(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, bound, [&] { return impl_->driverClosed || impl_->unplugged; });
}
bool Simulator::driverClosed() const {
    auto lock = impl_->hold();
    return impl_->driverClosed || impl_->unplugged;
}
bool Simulator::driverAttached() const {
    auto lock = impl_->hold();
    return impl_->opens > 0 && !impl_->unplugged;
}
bool Simulator::waitDriverAttached(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, bound, [&] { return impl_->opens > 0 && !impl_->unplugged; });
}
bool Simulator::waitIdle(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, bound, [&] {
        return impl_->unplugged || impl_->driverClosed || (impl_->output.empty() && !impl_->booting);
    });
}

void Simulator::setSilent(bool silent) {
    auto lock = impl_->hold();
    impl_->silent = silent;
    impl_->wake();
}
void Simulator::setNoAck(bool noAck) {
    auto lock = impl_->hold();
    impl_->noAck = noAck;
}
void Simulator::setAnswerDelay(std::chrono::milliseconds delay) {
    auto lock = impl_->hold();
    impl_->answerDelay = delay;
}
void Simulator::sendGarbage(const std::string& bytes) {
    auto lock = impl_->hold();
    impl_->enqueue(bytes, Clock::now());
    impl_->wake();
}
void Simulator::hangUpAfterBytes(long count) {
    auto lock = impl_->hold();
    impl_->hangUpBudget = count < 0 ? -1 : count;
    impl_->wake();
}
void Simulator::hangUp() {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->hangUpRequested = true;
    impl_->wake();
    // The serving thread closes the master, so no poll of it is under way.
    if (!impl_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return impl_->unplugged; }))
        throw std::runtime_error("Simulator: hang-up not done");
}
void Simulator::plugIn() {
    auto lock = impl_->hold();
    if (!impl_->unplugged) throw std::logic_error("Simulator: plugged in already");
    impl_->plugIn();
    impl_->wake();
}
bool Simulator::unplugged() const {
    auto lock = impl_->hold();
    return impl_->unplugged;
}
void Simulator::ignoreLetter(char letter, int times) {
    auto lock = impl_->hold();
    impl_->faults.ignoreLetter[letter] = times;
}
void Simulator::faultAt(Point point, int k, Fault fault) {
    auto lock = impl_->hold();
    impl_->faults.pointFault = DialogueFaults::PointFault{point, k, fault};
}
void Simulator::replaceNextDataLine(const std::string& line) {
    auto lock = impl_->hold();
    impl_->faults.replaceNextDataLine = line;
}
void Simulator::insertListingLine(int afterLines, const std::string& line) {
    auto lock = impl_->hold();
    impl_->faults.insertListingLine = DialogueFaults::Insert{afterLines, line};
}
void Simulator::errForReceive(bool on) {
    auto lock = impl_->hold();
    impl_->faults.errForReceive = on;
}
void Simulator::noPromptAfterC(bool on) {
    auto lock = impl_->hold();
    impl_->faults.noPromptAfterC = on;
}

void Simulator::emitFrames(bool on) {
    auto lock = impl_->hold();
    impl_->frames = on;
    impl_->nextFrame = Clock::now();
    impl_->wake();
}
void Simulator::setFramePeriod(std::chrono::milliseconds period) {
    auto lock = impl_->hold();
    impl_->framePeriod = std::max(period, milliseconds(1));
    impl_->steadyFrames = false;
    impl_->nextFrame = Clock::now();
    impl_->wake();
}
void Simulator::setFramesPerSecond(int perSecond) {
    auto lock = impl_->hold();
    impl_->frames = perSecond > 0;
    impl_->steadyFrames = perSecond > 0;
    if (perSecond > 0) impl_->framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / perSecond;
    impl_->nextFrame = Clock::now();
    impl_->wake();
}

void Simulator::setWire(const WireSettings& settings) {
    if (settings.baud < 0 || settings.latency.count() < 0)
        throw std::invalid_argument("Simulator: the baud rate and the latency cannot be negative");
    auto lock = impl_->hold();
    impl_->setWire(settings);
    impl_->wake();
}
WireSettings Simulator::wire() const {
    auto lock = impl_->hold();
    return impl_->wire;
}
Simulator::LineBytes Simulator::lineBytes() const {
    auto lock = impl_->hold();
    return impl_->crossed;
}
void Simulator::clearLineBytes() {
    auto lock = impl_->hold();
    impl_->crossed = LineBytes{};
}
void Simulator::sendLine(const std::string& line) {
    auto lock = impl_->hold();
    impl_->enqueue(line + "\r", Clock::now());
    impl_->wake();
}
void Simulator::queueLine(const std::string& line) {
    auto lock = impl_->hold();
    impl_->waitingLines.push_back(line);
    impl_->wake();
}
void Simulator::sendFrame(const RadioFrame& frame) { queueLine(formatFrame(frame)); }
void Simulator::frameAtNextPrompt(FramePlace place) {
    auto lock = impl_->hold();
    impl_->storm.once(place);
    // A split frame's head goes out now when it can, so that it is on its
    // way before the driver's next text.
    if (impl_->lineFree()) {
        const std::string head = impl_->storm.between(Clock::now(), impl_->frameText());
        if (!head.empty()) impl_->enqueue(head, Clock::now());
    }
    impl_->wake();
}
void Simulator::streamFrames(bool on, unsigned seed) {
    streamFrames(on ? FrameStream::AtRandom : FrameStream::Off, seed);
}
void Simulator::streamFrames(FrameStream stream, unsigned seed) {
    auto lock = impl_->hold();
    impl_->storm.stream(stream != FrameStream::Off, seed, stream == FrameStream::BeforeEveryLine);
    impl_->wake();
}

void Simulator::setUnits(int count) {
    auto lock = impl_->hold();
    impl_->units.setCount(count);
}

int Simulator::units() const {
    auto lock = impl_->hold();
    return impl_->units.count();
}

bool Simulator::setUnitQuiet(const std::array<int, 4>& address, bool quiet) {
    auto lock = impl_->hold();
    const auto index = impl_->units.indexOf(address, impl_->state.address[0], impl_->state.address[1]);
    if (!index) return false;
    impl_->units.setQuietByHand(*index, quiet);
    return true;
}

std::string Simulator::describeUnits() const {
    auto lock = impl_->hold();
    return impl_->units.describe(impl_->state.address[0], impl_->state.address[1], Clock::now() - impl_->started);
}

RadioFrame Simulator::tcuFrameNow(const std::string& direction, int value, int rssi) const {
    auto lock = impl_->hold();
    RadioFrame f = tcuFrame(direction, impl_->state.address[0], impl_->state.address[1], value, rssi);
    ClockReading t = impl_->state.clock.now();
    f.hour = t.hour;
    f.minute = t.minute;
    return f;
}
RadioFrame Simulator::sensorFrameNow(int reading, int rssi) const {
    auto lock = impl_->hold();
    RadioFrame f = sensorFrame(impl_->state.address[0], impl_->state.address[1], reading, rssi);
    ClockReading t = impl_->state.clock.now();
    f.hour = t.hour;
    f.minute = t.minute;
    return f;
}

}  // namespace sim
