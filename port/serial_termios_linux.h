// Linux only, below RS232::Serial: the line settings as termios flags, apart
// from the descriptor so that the mapping of the setting codes can be checked
// without a device (a pseudo-terminal keeps only some of them).
#pragma once

#include <termios.h>

#include <string>

namespace RS232 {

// Raw mode (no echo, no line discipline, no CR or LF translation, no flow
// control), CLOCAL and CREAD, and the given settings: baud rate, byte size 5
// to 8, the stop-bits code (0 one, 1 one and a half, 2 two) and the parity
// code (0 none, 1 odd, 2 even, 3 mark, 4 space), of both codes only the low
// byte. False, with the reason in why, for a value termios cannot express.
bool configureLine(termios& tio, int baud, int byteSize, int stopBits, int parity, std::string& why);

}  // namespace RS232
