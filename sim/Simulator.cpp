#include "sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sim/Console.h"
#include "sim/FrameStorm.h"
#include "sim/Pty.h"
#include "sim/TcuState.h"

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

}  // namespace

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

    std::string lineBuffer;
    std::deque<Output> output;
    std::size_t outputOffset = 0;       // bytes of output.front() already written
    Clock::time_point lastDue{};
    Clock::time_point lastInput{};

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
    milliseconds framePeriod{1000};
    Clock::time_point nextFrame{};
    unsigned frameSeq = 0;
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

    void enqueue(std::string bytes, milliseconds delay, bool hangUpAfter = false) {
        if ((bytes.empty() && !hangUpAfter) || dying) return;
        Clock::time_point due = std::max(Clock::now() + delay, lastDue);
        lastDue = due;
        output.push_back(Output{due, std::move(bytes), hangUpAfter});
    }

    std::string nextFrameText() { return formatFrame(frameAt(frameSeq++)); }
    FrameStorm::FrameText frameText() {
        return [this] { return nextFrameText(); };
    }

    void answer(const Console::Reply& reply) {
        enqueue(reply.bytes.empty() ? reply.bytes : storm.beforeAnswer(frameText()) + reply.bytes, answerDelay,
                reply.hangUp);
        if (reply.restart) restart();
    }

    void restart() {
        ++boots;
        console.breakByte();
        output.clear();
        outputOffset = 0;
        storm.reset();
        lastDue = Clock::now();
        booting = true;
        bootEnd = Clock::now() + bootDelay;
        changed.notify_all();
    }

    void onBytes(const char* data, std::size_t n) {
        lastInput = Clock::now();
        driverSeen = true;
        // A frame begun before the driver spoke ends before any answer.
        if (storm.holding() && !silent && !dying) enqueue(storm.takeTail(), milliseconds(0));
        for (std::size_t i = 0; i < n; ++i) {
            const char b = data[i];
            if (b == '\x03') {
                log("\x03");
                lineBuffer.clear();
                if (!silent && !dying) restart();
            } else if (b == '\r') {
                if (lineBuffer.empty()) continue;
                std::string text;
                text.swap(lineBuffer);
                log(text);
                if (!silent && !booting && !dying) answer(console.line(text));
            } else if (b == '\n') {
                // Lines end with CR alone; a line feed carries nothing.
            } else if (b == '?' && lineBuffer.empty()) {
                // The wake-up is answered at once: the driver sends the CR
                // only after it has seen the ACK byte.
                log("?");
                if (!silent && !booting && !dying && console.wake())
                    enqueue(storm.aroundPrompt(noAck ? "" : "\x06", frameText()), answerDelay);
            } else if (lineBuffer.size() < kMaxLine) {
                lineBuffer += b;
            }
        }
    }

    void dieSoon() {
        dying = true;
        output.clear();
        outputOffset = 0;
        hangUpAt = Clock::now() + kHangUpGrace;
    }

    void unplug() {
        pty.close();
        unplugged = true;
        output.clear();
        storm.reset();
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
        output.clear();
        outputOffset = 0;
        storm.reset();
        lastDue = Clock::now();
        console.breakByte();
        changed.notify_all();
    }

    void onDriverClosed() {
        driverClosed = true;
        driverSeen = false;
        lineBuffer.clear();
        output.clear();
        outputOffset = 0;
        storm.reset();
        console.breakByte();  // a new driver finds the TCU at rest
        changed.notify_all();
    }

    // Writes what is due, as far as the pty takes it and the hang-up budget allows.
    void writeDue() {
        while (!output.empty() && !unplugged) {
            Output& o = output.front();
            if (o.due > Clock::now()) return;
            std::size_t left = o.bytes.size() - outputOffset;
            if (hangUpBudget >= 0 && static_cast<long>(left) > hangUpBudget) left = static_cast<std::size_t>(hangUpBudget);
            if (left > 0) {
                ssize_t n = ::write(pty.master(), o.bytes.data() + outputOffset, left);
                if (n < 0) {
                    if (errno == EAGAIN || errno == EINTR) return;
                    // EIO: no slave open; what was meant for the driver is lost.
                    onDriverClosed();
                    return;
                }
                outputOffset += static_cast<std::size_t>(n);
                if (hangUpBudget >= 0) hangUpBudget -= n;
            }
            if (hangUpBudget == 0) {
                dieSoon();
                return;
            }
            if (outputOffset < o.bytes.size()) continue;
            bool hang = o.hangUpAfter;
            output.pop_front();
            outputOffset = 0;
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

    RadioFrame frameAt(unsigned seq) const {
        ClockReading t = state.clock.now();
        const int ip0 = state.address[0], ip1 = state.address[1];
        RadioFrame f;
        // The values wander so that a watching GUI shows movement.
        int wave = static_cast<int>(std::lround(40 * std::sin(seq / 6.0)));
        switch (seq % 3) {
        case 0: f = tcuFrame("TX", ip0, ip1, static_cast<int>(seq * 23 % 256), -1); break;
        case 1: f = tcuFrame("RX", ip0, ip1, static_cast<int>(seq * 23 % 256), 150 + wave); break;
        default: f = sensorFrame(ip0, ip1, 76 + wave, 170 - wave); break;
        }
        f.hour = t.hour;
        f.minute = t.minute;
        f.counter = static_cast<int>(seq % 256);
        return f;
    }

    void timers(Clock::time_point now) {
        if (booting && now >= bootEnd) {
            booting = false;
            answer(console.booted());
        }
        if (lineFree()) {
            const std::string head = storm.between(now, frameText());
            if (!head.empty()) enqueue(head, milliseconds(0));
        }
        if (quietLine(now) && !waitingLines.empty()) {
            enqueue(waitingLines.front() + "\r", milliseconds(0));
            waitingLines.pop_front();
        } else if (frames && quietLine(now) && now >= nextFrame) {
            enqueue(formatFrame(frameAt(frameSeq++)) + "\r", milliseconds(0));
            nextFrame = now + framePeriod;
        }
    }

    // The poll time-out: the nearest of the deadlines that are in force.
    int pollTimeout(Clock::time_point now) const {
        Clock::time_point next = Clock::time_point::max();
        if (dying) next = hangUpAt;
        if (!output.empty() && opens > 0) next = std::min(next, output.front().due);
        if (booting) next = std::min(next, bootEnd);
        if ((frames || !waitingLines.empty()) && lineFree()) {
            Clock::time_point t = std::max(lastInput + kQuietBeforeFrame, waitingLines.empty() ? nextFrame : now);
            next = std::min(next, t);
        }
        if (lineFree())
            if (const auto storming = storm.nextBetween()) next = std::min(next, *storming);
        if (next == Clock::time_point::max()) return -1;
        if (next <= now) return 0;
        auto ms = std::chrono::duration_cast<milliseconds>(next - now).count() + 1;
        return static_cast<int>(std::min<long long>(ms, 60000));
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            Clock::time_point now = Clock::now();
            if (!unplugged && (hangUpRequested || (dying && now >= hangUpAt))) unplug();
            if (!unplugged) {
                timers(now);
                if (opens > 0) writeDue();
            }
            now = Clock::now();
            pollfd fds[3] = {{wakeRead, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
            if (!unplugged) {
                fds[1].fd = pty.master();
                fds[1].events = POLLIN;
                if (opens > 0 && !output.empty() && output.front().due <= now) fds[1].events |= POLLOUT;
                fds[2].fd = pty.watch();  // -1 when not watched: poll skips it
                fds[2].events = POLLIN;
            }
            int timeout = unplugged ? -1 : pollTimeout(now);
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
            lock.unlock();
            int r = ::poll(fds, 3, timeout);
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
            if (fds[1].revents & POLLIN) {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(pty.master(), buf, sizeof buf)) > 0) onBytes(buf, static_cast<std::size_t>(n));
            }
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
    impl_->enqueue(bytes, milliseconds(0));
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
    impl_->nextFrame = Clock::now();
    impl_->wake();
}
void Simulator::sendLine(const std::string& line) {
    auto lock = impl_->hold();
    impl_->enqueue(line + "\r", milliseconds(0));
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
        if (!head.empty()) impl_->enqueue(head, milliseconds(0));
    }
    impl_->wake();
}
void Simulator::streamFrames(bool on, unsigned seed) {
    auto lock = impl_->hold();
    impl_->storm.stream(on, seed);
    impl_->wake();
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
