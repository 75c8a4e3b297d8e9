/*
 * Reads the settings in two steps: the whole file goes into memory under a size cap, then the text
 * is split into lines that become entries in file order. The first bad line throws, so a caller
 * gets the complete list or nothing. Names are not checked against known options and values stay
 * text.
 */
#include "bridge/ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace bridge {

namespace {

constexpr std::size_t kMaxConfigBytes = 64 * 1024;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<ConfigEntry> readConfigFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::string content;
    char buffer[4096];
    // The last block is usually short: read() then reports failure and only gcount() shows that
    // bytes arrived. Without the second test the tail of the file would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (content.size() > kMaxConfigBytes)
            throw std::runtime_error(path + " is larger than 64 KiB: it holds a few settings only");
    }
    if (in.bad()) throw std::runtime_error(path + ": cannot be read");

    std::vector<ConfigEntry> entries;
    std::set<std::string> seen;
    std::istringstream lines(content);
    std::string text;
    int number = 0;
    while (std::getline(lines, text)) {
        ++number;
        const std::string line = trimmed(text);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error(where + "expected \"name = value\", not \"" + line + "\"");
        ConfigEntry entry;
        entry.name = trimmed(line.substr(0, eq));
        entry.value = trimmed(line.substr(eq + 1));
        entry.line = number;
        if (entry.name.empty()) throw std::runtime_error(where + "no name before '='");
        // The size test keeps a lone quote from counting as both opening and closing one. Trimming
        // came first, so blanks inside the quotes survive: " x " in quotes keeps both.
        if (entry.value.size() >= 2 && entry.value.front() == '"' && entry.value.back() == '"')
            entry.value = entry.value.substr(1, entry.value.size() - 2);
        if (!seen.insert(entry.name).second)
            throw std::runtime_error(where + "\"" + entry.name + "\" is set a second time");
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace bridge
