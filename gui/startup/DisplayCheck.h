// Whether VarnoPad can open a window here, decided before Qt is started: Qt's
// platform plugin aborts the process when it finds no display.
#pragma once

#include <QByteArray>

namespace gui {

// The text VarnoPad writes, and exits 1, when it cannot.
extern const char* const kNoDisplayText;

// True when a display is named (DISPLAY or WAYLAND_DISPLAY) or a platform is
// chosen (QT_QPA_PLATFORM, or -platform on the command line, as tests use
// the offscreen one).
bool canOpenWindows(const QByteArray& display, const QByteArray& waylandDisplay, const QByteArray& qpaPlatform,
                    int argc, char* argv[]);
// The same with the process's own environment.
bool canOpenWindows(int argc, char* argv[]);

}  // namespace gui
