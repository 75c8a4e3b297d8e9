/*
 * Builds the options for a child that reads no input and sees no display variables; the caller
 * starts it.
 */
#include "ConsoleProgram.h"

namespace packaging {

client::ChildOptions consoleProgram(const std::string& path, const std::vector<std::string>& args) {
    client::ChildOptions options;
    options.program = path;
    options.args = args;
    options.in = client::ChildStream::Null;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    return options;
}

}  // namespace packaging
