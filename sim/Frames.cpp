#include "sim/Frames.h"

#include <cstdio>

namespace sim {

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

std::string formatFrame(const RadioFrame& f) {
    char head[96];
    std::snprintf(head, sizeof head, "#%.2s/%02d:%02d/%02X %02X %02X/%03d.%03d.%03d.%03d %03d ",
                  (f.direction + "  ").c_str(), clamp(f.hour, 0, 99), clamp(f.minute, 0, 99),
                  clamp(f.counter, 0, 255), clamp(f.type, 0, 255), clamp(f.length, 0, 255),
                  clamp(f.address[0], 0, 999), clamp(f.address[1], 0, 999), clamp(f.address[2], 0, 999),
                  clamp(f.address[3], 0, 999), clamp(f.channel, 0, 999));
    std::string line = head;
    for (std::size_t i = 0; i < f.payload.size(); ++i) {
        char b[8];
        std::snprintf(b, sizeof b, "%s%03d", i ? "." : "", clamp(f.payload[i], 0, 999));
        line += b;
    }
    line += "[" + f.text + "]";
    if (f.rssi >= 0) line += "/" + std::to_string(f.rssi);
    return line;
}

RadioFrame tcuFrame(const std::string& direction, int ip0, int ip1, int value, int rssi) {
    RadioFrame f;
    f.direction = direction;
    f.type = 1;
    f.address = {ip0, ip1, 0, 1};
    char text[16];
    std::snprintf(text, sizeof text, "GI%03d", clamp(value, 0, 999));
    f.text = text;
    f.payload[6] = clamp(value, 0, 999);
    f.rssi = direction == "RX" ? rssi : -1;
    return f;
}

RadioFrame sensorFrame(int ip0, int ip1, int reading, int rssi) {
    RadioFrame f;
    f.direction = "RX";
    f.type = 2;
    f.address = {ip0, ip1 + 100, 0, 1};
    reading = clamp(reading, 0, 3999);
    f.payload[6] = reading / 4;
    f.payload[7] = reading % 4;
    char text[16];
    std::snprintf(text, sizeof text, "BR%03d", reading);
    f.text = text;
    f.rssi = rssi;
    return f;
}

}  // namespace sim
