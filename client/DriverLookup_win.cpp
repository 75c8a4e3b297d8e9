// The driver lookup on Windows: "\" or "/" make a directory part, PATH is
// separated by ";", and programs end in ".exe".
#include "client/DriverLookup.h"

#include <windows.h>

#include <cstdlib>

#include "common/System.h"

namespace client {

namespace {

bool isFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty()) return ".\\" + name;
    const char last = dir.back();
    return last == '\\' || last == '/' ? dir + name : dir + "\\" + name;
}

// The file for a name in a folder, with ".exe" when the name has no
// extension of its own.
std::string found(const std::string& dir, const std::string& name) {
    const std::string plain = joined(dir, name);
    if (name.find('.') == std::string::npos && isFile(plain + ".exe")) return plain + ".exe";
    return isFile(plain) ? plain : std::string();
}

}  // namespace

std::string resolveDriverProgram(const std::string& name, const std::string& programDir, const std::string& searchPath) {
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return name;
    if (!programDir.empty()) {
        const std::string beside = found(programDir, name);
        if (!beside.empty()) return beside;
    }
    std::size_t start = 0;
    while (!searchPath.empty()) {
        const std::size_t end = searchPath.find(';', start);
        const std::string dir = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = found(dir, name);
        if (!candidate.empty()) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return name;
}

std::string findDriverProgram(const std::string& name) {
    const std::string own = common::executablePath();
    const auto slash = own.find_last_of("\\/");
    const std::string dir = slash == std::string::npos ? std::string() : own.substr(0, slash);
    const char* path = std::getenv("PATH");
    return resolveDriverProgram(name, dir, path ? path : "");
}

}  // namespace client
