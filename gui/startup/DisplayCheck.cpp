/*
 * Decides from environment values and arguments alone, without calling into a platform plugin,
 * whether a window can be opened; the short overload reads the environment and passes it on.
 */
#include "gui/startup/DisplayCheck.h"

#include <cstring>

#include <QtGlobal>

namespace gui {

const char* const kNoDisplayText =
    "VarnoPad needs a display (DISPLAY or WAYLAND_DISPLAY); `varno` works in a console";

bool canOpenWindows(const QByteArray& display, const QByteArray& waylandDisplay, const QByteArray& qpaPlatform,
                    int argc, char* argv[]) {
    if (!display.isEmpty() || !waylandDisplay.isEmpty() || !qpaPlatform.isEmpty()) return true;
    // Only the option's presence counts, not the platform named after it. Null entries are
    // skipped.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return true;
    return false;
}

bool canOpenWindows(int argc, char* argv[]) {
    return canOpenWindows(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"), argc, argv);
}

}  // namespace gui
