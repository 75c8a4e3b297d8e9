// The TCU's text menu: takes what the driver sends (the wake-up "?", lines,
// the break byte) and gives the bytes the TCU answers. No timing and no
// transport here; the Simulator adds those.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "sim/Simulator.h"
#include "sim/TcuState.h"

namespace sim {

// Faults that change what the TCU says; each one-shot fault clears itself
// when it has taken hold.
struct DialogueFaults {
    std::map<char, int> ignoreLetter;                 // letter -> times left
    struct PointFault { Simulator::Point point; int k; Simulator::Fault fault; };
    std::optional<PointFault> pointFault;
    std::optional<std::string> replaceNextDataLine;
    struct Insert { int afterLines; std::string line; };
    std::optional<Insert> insertListingLine;
    bool errForReceive = false;
    bool noPromptAfterC = false;
};

class Console {
public:
    struct Reply {
        std::string bytes;   // line ends included
        bool restart = false;   // the TCU restarts now (then call booted())
        bool hangUp = false;    // the device is gone after bytes
    };

    explicit Console(TcuState& state, DialogueFaults& faults) : state_(state), faults_(faults) {}

    // "?" arrived at the start of a line: back to the top menu. Returns false
    // when the TCU ignores it (see ignoreLetter); the caller sends ACK and ":".
    bool wake();
    // One CR-ended line (the "?" wake-up excluded).
    Reply line(const std::string& text);
    // The restart is over: what the TCU says after booting.
    Reply booted();
    // The break byte: the TCU restarts.
    void breakByte();

    // True while no menu dialogue is open: radio frames may be reported.
    bool betweenDialogues() const { return menu_ == Menu::Idle || menu_ == Menu::Top; }

private:
    enum class Menu { Idle, Top, B, G, K, KS, R, S, U, UC, Z, ZS, UploadOpen, UploadEntries, Silenced };

    Reply top(const std::string& text);
    Reply submenu(const std::string& text);
    Reply upload(const std::string& text);
    std::string ack() const;                   // "#receive" or, when faulted, "#err"
    std::string dataLine(const std::string& line);
    // Sends a listing (between opener and closer) and the acknowledgement,
    // applying the listing faults.
    Reply listing(const std::string& opener, const std::vector<std::string>& lines, const std::string& closer);
    // When the armed fault is at this point (and k), takes hold: returns it.
    bool faultHere(Simulator::Point point, int k, Reply& reply);

    std::string fixedLine() const;
    std::vector<std::string> programListing() const;
    std::vector<std::string> sceneryListing() const;

    TcuState& state_;
    DialogueFaults& faults_;
    Menu menu_ = Menu::Idle;
    std::vector<SceneryEntry> incoming_;       // entries of the upload in progress
};

// Texts of the TCU's data lines, shared with the tests.
std::string sceneryLine(const SceneryEntry& entry);
std::optional<SceneryEntry> parseSceneryLine(const std::string& line);

}  // namespace sim
