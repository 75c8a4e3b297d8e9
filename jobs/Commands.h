// Each command family registers its handlers in the command table through one
// of these; CommandTable.cpp calls them once, when the table is first used.
#pragma once

#include "jobs/CommandTable.h"

namespace jobs {

void addQuitCommand(CommandTable& table);
void addIdentityCommands(CommandTable& table);  // getIP getMAC getMode getRTC setRTC init
void addRestartCommands(CommandTable& table);   // restart reboot
void addBrightnessCommands(CommandTable& table);
void addProgramCommands(CommandTable& table);
void addSceneryCommands(CommandTable& table);

}  // namespace jobs
