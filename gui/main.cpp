/*
 * Hands the command line to gui::runVarnoPad and returns its result.
 */
#include "gui/startup/Startup.h"

int main(int argc, char* argv[]) { return gui::runVarnoPad(argc, argv); }
