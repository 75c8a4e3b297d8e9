// Plays the driver for the GUI benchmark: the start-up events of one TCU at
// address 12.34, then a steady stream of mixed monitor traffic (frames the
// view follows, frames of other units it hides, link lines, responses) at a
// fixed rate, then an end marker; it ends on the quit command.
//   VARNO_FEED_RATE     lines per second (default 1000)
//   VARNO_FEED_SECONDS  how long (default 10)
//   VARNO_FEED_UNITS    N: radio frames only, received from N units in turn
//                       (every fourth a sensor), in place of the mix
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/EventId.h"

namespace {

const char* const kId = common::kEventIdText;

bool writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string message(const std::string& json) { return "\n" + json + std::string(1, '\0'); }

long minuteMillis() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 60000);
}

std::string three(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", n % 1000);
    return b;
}

std::string frame(const char* direction, int ip0, int ip1, int value, int rssi) {
    std::string line = std::string("RX[0]: [#") + direction + "/12:34/0A 1B 2C/" + three(ip0) + "." + three(ip1) +
                       ".056.078 001 002.003.004.005.006.007." + three(value / 4) + "." + three(value % 4) +
                       "[xy" + std::to_string(value) + "]";
    if (rssi >= 0) line += "/" + std::to_string(rssi);
    return line + "]";
}

std::string monitorEvent(const std::string& text) {
    return message("{\"ch\":0,\"id\":\"" + std::string(kId) + "\",\"monitor\":\"" + text +
                   "\",\"tm\":" + std::to_string(minuteMillis()) + "}");
}

// One line of the mix; n counts the lines sent.
std::string mixed(long n) {
    const int v = static_cast<int>(n % 256);
    switch (n % 10) {
    case 0: return monitorEvent(frame("TX", 12, 34, v, -1));
    case 1: return monitorEvent(frame("RX", 12, 134, v, 100 + v % 100));
    case 2: return monitorEvent(frame("RX", 12, 34, v, 200));
    case 3: return monitorEvent(frame("RX", 13, 34, v, 150));   // another installation: hidden
    case 4: return monitorEvent(frame("RX", 12, 77, v, 150));   // another unit: hidden
    case 5: return monitorEvent("TX[0]: ?");
    case 6: return monitorEvent("RX[0]: :");
    case 7: return monitorEvent("EV[0]: ACK <b>&amp;</b> received");
    case 8: return message("{\"ch\":0,\"id\":\"" + std::to_string(n) + "\",\"result\":" + std::to_string(v) + "}");
    default: return monitorEvent("RX[0]: " + std::string(60 + n % 80, 'x'));
    }
}

// The n-th frame from one of count units: units 12.34.a.b and sensors
// 12.134.a.b, signal strengths that move.
std::string unitFrame(long n, long count) {
    const long unit = n % count;
    const int v = static_cast<int>(n % 256);
    const int ip1 = unit % 4 == 0 ? 134 : 34;
    std::string line = std::string("RX[0]: [#RX/12:34/0A 1B 2C/012.") + three(ip1) + "." + three(static_cast<int>(unit / 100)) +
                       "." + three(static_cast<int>(unit % 100)) + " 001 002.003.004.005.006.007." + three(v / 4) + "." +
                       three(v % 4) + "[GI" + three(v) + "]/" + std::to_string(100 + (n / count + unit) % 120) + "]";
    return monitorEvent(line);
}

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    const long v = std::strtol(text, nullptr, 10);
    return v > 0 ? v : fallback;
}

}  // namespace

int main() {
    const long rate = envNumber("VARNO_FEED_RATE", 1000);
    const long seconds = envNumber("VARNO_FEED_SECONDS", 10);
    const long units = envNumber("VARNO_FEED_UNITS", 0);
    const std::string info = "{\"id\":\"" + std::string(kId) + "\",\"info\":";
    bool ok = writeAll(message(info + "{\"event\":\"greeter\",\"data\":{\"name\":\"VARNO TCU\"}}}")) &&
              writeAll(message(info + "{\"event\":\"channels\",\"data\":[{\"channel\":0,\"port\":{\"name\":\"sim\","
                                      "\"desc\":\"bench\"}}]}}")) &&
              writeAll(message("{\"ch\":0,\"id\":\"" + std::string(kId) +
                               "\",\"info\":{\"event\":\"connect_indication\",\"data\":{\"ch\":0,\"rm\":false,"
                               "\"ip\":[12,34],\"mac\":[1,2,3,4]}}}")) &&
              writeAll(message(info + "{\"event\":\"init_done\"}}"));

    // Paced in 10 ms slices against absolute deadlines, so the rate holds
    // however long each write takes.
    const long slices = seconds * 100;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    long sent = 0;
    for (long slice = 0; ok && slice < slices; ++slice) {
        const long due = rate * (slice + 1) / 100;
        std::string batch;
        while (sent < due) {
            batch += units > 0 ? unitFrame(sent, units) : mixed(sent);
            ++sent;
        }
        ok = writeAll(batch);
        next.tv_nsec += 10 * 1000 * 1000;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    if (ok) ok = writeAll(monitorEvent("bench: end of feed " + std::to_string(sent)));

    // Wait for the quit command (or the end of standard input).
    std::string command;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) return 0;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\x02') {
                if (command == "{\"cmd\":\"quit\"}") return 0;
                command.clear();
            } else if (static_cast<unsigned char>(buffer[i]) >= 0x20) {
                command += buffer[i];
            }
        }
    }
}
