// A simulated TCU on a pseudo-terminal: plays the TCU's text menu, keeps the
// device state and offers fault switches to tests. One thread per simulator
// serves the pty; every public member is safe to call from any thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/Frames.h"
#include "sim/Wire.h"

namespace sim {

// One scenery entry as the TCU stores it.
struct SceneryEntry {
    int hour = 0, minute = 0, dom = 0, month = 0, days = 0, grNo = 0, br = 0;
    bool operator==(const SceneryEntry& o) const;
};

// Makes the calling thread keep a paced line's time as well as the machine
// lets it: a timer slack far below a byte's 87 us, and real-time priority
// where it may have it (as the driver's link threads take). False, with the
// system's reason in why, when the priority was refused.
bool keepLineTime(std::string& why);

class Simulator {
public:
    // Opens a pty pair in raw mode and starts serving it.
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The device node the driver opens, e.g. "/dev/pts/7".
    std::string portName() const;

    // --- device state -----------------------------------------------------
    void setClockOffset(std::chrono::seconds offsetFromLocalTime);
    std::chrono::seconds clockOffset() const;
    void setMode(char mode);                      // 'R' or 'D'
    char mode() const;
    void setAddress(int ip0, int ip1);            // network address (two bytes)
    void setRadioAddress(int m0, int m1, int m2, int m3);
    void setBootDelay(std::chrono::milliseconds delay);
    int controlSetting() const;
    void setControlSetting(int cs);
    int fixedValue(int group) const;              // group 1..16, TCU scale 0..255, -1: not fixed ("AAA")
    void setFixedValue(int group, int value);     // negative: not fixed
    int maxBrightness() const;
    void setMaxBrightness(int value);
    std::vector<int> programTable() const;        // watts per group, 16 entries; 0: not listed
    void setProgramTable(const std::vector<int>& watts);
    std::vector<SceneryEntry> scenery() const;
    void setScenery(const std::vector<SceneryEntry>& entries);
    bool debug() const;
    void setDebug(bool on);
    std::array<int, 2> address() const;
    std::array<int, 4> radioAddress() const;
    // Time the TCU needs to restart after the break byte or "Z" "X" (default
    // 200 ms); it answers nothing meanwhile and then sends "#receive".
    std::chrono::milliseconds bootDelay() const;
    // The last addressed brightness text the TCU took ("192.168.001.010 0 GI200").
    std::string lastBrightnessCommand() const;

    // --- what the TCU received -----------------------------------------------
    // Every text received, in order: each CR-ended line (empty ones left
    // out), the wake-up "?" as soon as it arrives at the start of a line, and
    // the break byte as "\x03".
    std::vector<std::string> received() const;
    void clearReceived();
    // Waits until some received text equals text (bounded); true when seen.
    bool waitReceived(const std::string& text, std::chrono::milliseconds bound) const;
    // Restarts begun (break byte or "Z" "X").
    int bootCount() const;
    // Called on the serving thread, outside the simulator's lock, with each
    // text as it is logged (for traces; it may call into the simulator).
    // When setReceiveHook returns, the hook it replaced is no longer running.
    void setReceiveHook(std::function<void(const std::string&)> hook);
    // The last descriptor the driver had of the port has been closed (and
    // not opened again since), or the device was unplugged. Bounded wait;
    // true when it happened.
    bool waitDriverClosed(std::chrono::milliseconds bound) const;
    bool driverClosed() const;
    // Someone (the driver) has the port open; bounded wait for it.
    bool driverAttached() const;
    bool waitDriverAttached(std::chrono::milliseconds bound) const;
    // Waits until the TCU has sent everything it queued (bounded).
    bool waitIdle(std::chrono::milliseconds bound) const;

    // --- fault switches -------------------------------------------------------
    void setSilent(bool silent);                  // answers nothing at all
    void setNoAck(bool noAck);                    // no ACK byte for "?"
    void setAnswerDelay(std::chrono::milliseconds delay);  // before each answer
    void sendGarbage(const std::string& bytes);   // raw bytes to the driver now
    // Unplugs the device once count more bytes have been sent (after a short
    // grace in which the driver can read them); nothing more is answered.
    void hangUpAfterBytes(long count);
    void hangUp();                                // device unplugged now
    void unplug() { hangUp(); }
    bool unplugged() const;
    // Plugs an unplugged device back in: a new pty (portName() changes), the
    // device state and fault switches kept, the console at rest, as a TCU
    // whose cable was pulled and put back. std::logic_error while plugged in.
    void plugIn();
    // A one-letter line (or the wake-up "?") is logged but not answered the
    // next times it comes, in whichever menu.
    void ignoreLetter(char letter, int times);
    // Silent or hang-up at a chosen point of a transfer, once. AfterF: "F" is
    // not answered; AfterLessThan: "<" is not acknowledged; AfterEntry: the
    // k-th uploaded entry (from 1) is received but not acknowledged;
    // AfterListingLines: a listing ("L" or "K" "R") stops after k lines.
    // Silent lasts until the next "?"; HangUp unplugs the device.
    enum class Point { AfterF, AfterLessThan, AfterEntry, AfterListingLines };
    enum class Fault { Silent, HangUp };
    void faultAt(Point point, int k, Fault fault);
    // In place of the next data line (a value line of any answer, listing
    // lines included), once.
    void replaceNextDataLine(const std::string& line);
    // Into the next listing after afterLines of its lines, once.
    void insertListingLine(int afterLines, const std::string& line);
    void errForReceive(bool on);                  // "#err" instead of "#receive"
    void noPromptAfterC(bool on);                 // no ">" after "C"

    // --- the serial line -------------------------------------------------------
    // Paces both directions as a serial line at settings.baud with its
    // latency: the driver gets the TCU's bytes no faster than the line
    // carries them, and the TCU hears the driver's bytes (and answers them)
    // only once they have crossed it. Default: not paced, the pty's own speed.
    void setWire(const WireSettings& settings);
    WireSettings wire() const;
    // The bytes that crossed the line, paced or not: written to the driver,
    // and heard from it. Counted from the start or the last clear.
    struct LineBytes {
        std::uint64_t toDriver = 0, toTcu = 0;
    };
    LineBytes lineBytes() const;
    void clearLineBytes();

    // --- radio frames (monitor lines) ----------------------------------------
    void emitFrames(bool on);                     // periodic frames between dialogues
    void setFramePeriod(std::chrono::milliseconds period);  // default 1000 ms
    // perSecond frames a second, each at its time whether or not the driver
    // is busy: they come between the TCU's own lines, only not inside a
    // menu (a setting's submenu, an upload), as on a busy radio site. 0:
    // none. Replaces the periodic frames above until setFramePeriod.
    void setFramesPerSecond(int perSecond);
    void sendLine(const std::string& line);       // one raw line (CR added), now
    // A line (CR added) sent as soon as no dialogue is open and the driver
    // has sent something since it opened the port: radio frames on demand,
    // malformed or very long ones included. Periodic frames wait likewise.
    void queueLine(const std::string& line);
    void sendFrame(const RadioFrame& frame);      // queueLine(formatFrame(frame))
    // Frames of this TCU (second address number) and of its sensor (+100).
    RadioFrame tcuFrameNow(const std::string& direction, int value, int rssi) const;
    RadioFrame sensorFrameNow(int reading, int rssi) const;

    // The radio units whose frames the periodic and steady frames carry
    // besides the TCU's own (sim/RadioUnits.h): how many (at first the
    // first unit and sensor), one made quiet or heard again by hand (false
    // when the address is none of them), and each with its state, a line each.
    void setUnits(int count);
    int units() const;
    bool setUnitQuiet(const std::array<int, 4>& address, bool quiet);
    std::string describeUnits() const;

    // Where a frame line falls around the answer to the wake-up "?" (the
    // ACK byte, then the ":" prompt). Split: begun between dialogues, its
    // first bytes up to the colon of its time sent at once, the rest only
    // after the driver's next text ("?"); AroundAck: the ACK inside it.
    enum class FramePlace { None, Split, BeforeAck, AfterAck, AroundAck, AfterPrompt };
    // Once: a frame at this place around the next wake-up's answer.
    void frameAtNextPrompt(FramePlace place);
    // Frames at random moments: around every wake-up's answer, before many
    // lines of the answers (inside listings too), and between dialogues
    // every few milliseconds, some of them split across the driver's next
    // text. BeforeEveryLine: the same with a frame before every line of
    // every answer. seed 0 draws one.
    enum class FrameStream { Off, AtRandom, BeforeEveryLine };
    void streamFrames(FrameStream stream, unsigned seed = 0);
    void streamFrames(bool on, unsigned seed = 0);  // AtRandom or Off

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
