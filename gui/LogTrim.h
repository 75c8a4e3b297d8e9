// Keeping the monitor log near 10000 characters.
#pragma once

#include <QString>

namespace gui {

inline constexpr int kLogLimit = 10000;
inline constexpr int kLogTrimStep = 100;

// How many leading characters the log drops before a new line is added.
// While the rest is longer than kLogLimit: when its first CR (or, without a
// CR, its first LF) lies at kLogTrimStep or beyond, everything up to and
// including it goes; otherwise the first kLogTrimStep characters go. Worked
// out in one pass over the text, so a huge line without breaks costs no more
// than its length.
int logTrimCount(const QString& text);

}  // namespace gui
