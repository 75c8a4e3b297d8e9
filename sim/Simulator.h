// A simulated TCU on a pseudo-terminal: plays the TCU's text menu, keeps the
// device state and offers fault switches to tests. One thread per simulator
// serves the pty; every public member is safe to call from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// One scenery entry as the TCU stores it.
struct SceneryEntry {
    int hour = 0, minute = 0, dom = 0, month = 0, days = 0, grNo = 0, br = 0;
    bool operator==(const SceneryEntry& o) const;
};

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
    int fixedValue(int group) const;              // group 1..16, TCU scale 0..255
    void setFixedValue(int group, int value);
    int maxBrightness() const;
    void setMaxBrightness(int value);
    std::vector<int> programTable() const;        // watts per group, 16 entries
    void setProgramTable(const std::vector<int>& watts);
    std::vector<SceneryEntry> scenery() const;
    void setScenery(const std::vector<SceneryEntry>& entries);
    bool debug() const;
    // The last "setBR" the TCU got: radio address text and brightness.
    std::string lastBrightnessCommand() const;

    // --- what the TCU received -----------------------------------------------
    // Every text received, one per CR-ended line ("?" included), in order;
    // the break byte appears as "\x03".
    std::vector<std::string> received() const;
    void clearReceived();
    // Waits until some received text equals text (bounded); true when seen.
    bool waitReceived(const std::string& text, std::chrono::milliseconds bound) const;
    int bootCount() const;

    // --- fault switches -------------------------------------------------------
    void setSilent(bool silent);                  // answers nothing at all
    void setNoAck(bool noAck);                    // no ACK byte for "?"
    void setAnswerDelay(std::chrono::milliseconds delay);  // before each answer
    void sendGarbage(const std::string& bytes);   // raw bytes to the driver now
    void hangUpAfterBytes(long count);            // closes the pty after count more bytes sent
    void hangUp();                                // device unplugged now
    void ignoreLetter(char letter, int times);    // a menu letter not answered N times
    // Silent or hang-up at a chosen point of a transfer.
    enum class Point { AfterF, AfterLessThan, AfterEntry, AfterListingLines };
    enum class Fault { Silent, HangUp };
    void faultAt(Point point, int k, Fault fault);
    void replaceNextDataLine(const std::string& line);   // in place of the next data line
    void insertListingLine(int afterLines, const std::string& line);
    void errForReceive(bool on);                  // "#err" instead of "#receive"
    void noPromptAfterC(bool on);                 // no ">" after "C"

    // --- radio frames (monitor lines) ----------------------------------------
    void emitFrames(bool on);                     // periodic frames between dialogues
    void sendLine(const std::string& line);       // one raw line (CR added)

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
