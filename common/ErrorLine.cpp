#include "common/ErrorLine.h"

#include <cstdio>
#include <string>

namespace common {

ErrorLine::~ErrorLine() {
    const std::string text = text_.str();
    if (text.empty()) return;
    // Standard error is unbuffered: one fwrite is one write of the whole
    // line. Nothing is left to tell if standard error itself fails.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace common
