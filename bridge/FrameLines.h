// Which monitor lines of the driver report a radio frame: the link's "RX"
// lines whose text starts with the frame mark "#" ("RX[0]: [#RX/...").
#pragma once

#include <string>

namespace bridge {

inline bool isRadioFrameLine(const std::string& text) {
    if (text.compare(0, 3, "RX[") != 0) return false;
    const std::size_t close = text.find("]: [#", 3);
    if (close == std::string::npos || close == 3) return false;
    for (std::size_t i = 3; i < close; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace bridge
