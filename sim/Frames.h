// Radio-frame lines as the TCU reports them on its console: frames it sent
// ("TX") and frames it received ("RX") from the units of its installation.
#pragma once

#include <array>
#include <string>

namespace sim {

struct RadioFrame {
    std::string direction = "RX";     // "TX" or "RX"
    int hour = 0, minute = 0;         // TCU time of the frame
    int counter = 0, type = 1, length = 8;  // header bytes, written in hex
    std::array<int, 4> address{};     // sender or receiver, 0..999 each
    int channel = 0;
    std::array<int, 8> payload{};     // 0..999 each; the last two carry a sensor reading
    std::string text;                 // between the square brackets
    int rssi = -1;                    // raw signal strength; negative: none
};

// "#RX/12:34/01 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180"
std::string formatFrame(const RadioFrame& frame);

// A frame of the TCU's own luminaire link: brightness value 0..255 in the
// bracket text ("GI" + three digits).
RadioFrame tcuFrame(const std::string& direction, int ip0, int ip1, int value, int rssi);
// A frame received from the brightness sensor with the TCU's first address
// number and second number + 100; the reading travels as payload[6] * 4 +
// payload[7] (0..3).
RadioFrame sensorFrame(int ip0, int ip1, int reading, int rssi);

}  // namespace sim
