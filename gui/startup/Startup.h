// The entry of VarnoPad, split so that tests run the part after the
// application object exists in their own process.
#pragma once

#include "client/DriverClient.h"
#include "gui/driver/Driver.h"

namespace gui {

class Settings;

struct StartupConfig {
    int splashMs = 4000;       // the splash stays at least this long
    Driver::Bounds driverBounds;
    // Whose driver: runVarnoPad sets it from --hub and --no-hub (varnod's
    // when one runs, by default).
    client::DriverOptions::Use driverUse = client::DriverOptions::Use::Own;
    QString hubPath;
};

// Registers the compiled-in pictures; call once before any widget uses them.
void initResources();

// Steps after the application object: window, splash with the version and
// "Starting driver…", the window restored and shown under it, the driver
// attached, the event loop (which ends the splash after its time). Returns the exit code: the event loop's, or 1 when the window
// closed on a failure (also one before the loop could run).
int runSession(Settings& settings, const StartupConfig& config = {});

// The whole program: options, settings file, the display check (exit 1 with
// kNoDisplayText), application, translation, session.
int runVarnoPad(int argc, char* argv[], const StartupConfig& config = {});

// The settings file for a command line: from -c when given, else the
// default beside the running program or in the user's configuration folder.
QString settingsFileFor(const QString& configName, const char* argv0);

}  // namespace gui
