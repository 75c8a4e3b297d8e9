// The termios form of a port's line settings.
#include <cerrno>
#include <string>
#include <system_error>

#include "port/serial_termios_linux.h"

#include "port/Serial.h"

namespace RS232 {

namespace {

struct BaudCode {
    int baud;
    speed_t code;
};

constexpr BaudCode kBaudCodes[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool baudCode(int baud, speed_t& code) {
    for (const BaudCode& entry : kBaudCodes) {
        if (entry.baud == baud) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

}  // namespace

// The line settings as the port's settings give them, in raw mode: no echo, no
// line discipline, no CR or LF translation, no flow control.
bool configureLine(termios& tio, int baud, int byteSize, int stopBits, int parity, std::string& why) {
    speed_t speed = 0;
    if (!baudCode(baud, speed)) {
        why = "unsupported baud rate " + std::to_string(baud);
        return false;
    }
    tcflag_t size = 0;
    switch (byteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
        why = "unsupported byte size " + std::to_string(byteSize);
        return false;
    }
    tcflag_t parityFlags = 0;
    switch (parity & 0xFF) {
    case Serial::kNoParity: parityFlags = 0; break;
    case Serial::kOddParity: parityFlags = PARENB | PARODD; break;
    case Serial::kEvenParity: parityFlags = PARENB; break;
    case Serial::kMarkParity: parityFlags = PARENB | PARODD | CMSPAR; break;
    case Serial::kSpaceParity: parityFlags = PARENB | CMSPAR; break;
    default:
        why = "unsupported parity code " + std::to_string(parity & 0xFF);
        return false;
    }
    tcflag_t stopFlags = 0;
    switch (stopBits & 0xFF) {
    case Serial::kOneStopBit: stopFlags = 0; break;
    case Serial::kOneAndAHalfStopBits:  // two is the nearest termios has
    case Serial::kTwoStopBits: stopFlags = CSTOPB; break;
    default:
        why = "unsupported stop-bits code " + std::to_string(stopBits & 0xFF);
        return false;
    }

    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | parityFlags | stopFlags | CLOCAL | CREAD;
    // With the descriptor non-blocking, a read returns at once with what is
    // buffered or fails with EAGAIN; VMIN 0 would make "nothing there" and
    // "hung up" both read as 0 bytes.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) {
        why = std::generic_category().message(errno);
        return false;
    }
    return true;
}

}  // namespace RS232
