/*
 * Ends text with a line end in a single writeOut call; empty text gives a blank line.
 */
#include "cli/Output.h"

namespace cli {

void writeLine(const std::string& text) {
    writeOut(!text.empty() && text.back() == '\n' ? text : text + "\n");
}

}  // namespace cli
