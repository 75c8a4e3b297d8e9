#include "jobs/ConsoleLines.h"

namespace jobs {

namespace {

bool beginsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool isAcknowledge(const std::string& line) {
    return beginsWith(line, "#receive");
}

bool isErrorAcknowledge(const std::string& line) {
    return beginsWith(line, "#err");
}

bool beginsReport(const std::string& partial) {
    return !partial.empty() && partial[0] == '#';
}

bool isRadioFrame(const std::string& line) {
    // "#XX/hh:mm/": ten characters; the direction may be any two.
    return line.size() >= 10 && line[0] == '#' && line[3] == '/' && digit(line[4]) && digit(line[5]) &&
           line[6] == ':' && digit(line[7]) && digit(line[8]) && line[9] == '/';
}

}  // namespace jobs
