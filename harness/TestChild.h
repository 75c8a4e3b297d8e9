// What every program that a test or a benchmark starts gets, so that it
// neither outlives the test nor reaches anything of the PC it runs on: it
// dies with the process that started it, and finds no varnod that the PC's
// user or the system runs unless the test names one.
#pragma once

#include <string>
#include <vector>

#include "client/ChildProcess.h"

namespace harness {

// options ending the child with this process (client::ChildOptions::
// endWithParent), with $XDG_RUNTIME_DIR an empty folder of this process's
// own unless the options set or unset it themselves: a varnod of the user's
// at $XDG_RUNTIME_DIR/varno/varnod.sock is not found, and one the child
// starts there is this process's alone.
client::ChildOptions testChild(client::ChildOptions options);

// The folder: made at the first call, removed when this process exits.
const std::string& runtimeDir();

// args with --no-hub in front, unless they choose the driver themselves
// (--hub PATH, --hub=PATH or --no-hub): varno, VarnoPad and VarnoBridge
// run a driver of their own, not the system's varnod should one run at
// its socket.
std::vector<std::string> ownDriver(std::vector<std::string> args);

// Whether a varnod answers at the system's socket (or refuses this user
// there): a test of a host that looks for varnod and finds none cannot run
// on this machine then.
bool systemHubAnswers();

}  // namespace harness
