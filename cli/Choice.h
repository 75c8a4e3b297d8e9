// Which TCU a command runs on: the one there is, or the one named by
// channel, radio address, USB serial number or port. A name that fits none
// or several throws UsageError listing the TCUs with the options that name
// each.
#pragma once

#include <string>

#include "cli/Options.h"
#include "client/Installation.h"

namespace cli {

// What a subcommand needs: a TCU that came up, a channel whatever its
// state (reboot), or only the driver (ports, monitor).
enum class Needs { Tcu, Channel, Driver };

// The channel number to run on. Throws NoTcuError when there is no TCU,
// UsageError when the choice fits none or several, TcuRefused when the
// chosen TCU did not come up and needs says it must have.
int chooseChannel(const TcuChoice& choice, const client::Installation& installation, Needs needs);

// "channel 0 (/dev/ttyUSB0)"
std::string channelName(const client::Channel& channel);

}  // namespace cli
