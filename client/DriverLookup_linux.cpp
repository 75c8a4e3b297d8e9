/*
 * Turns a driver name into the path to start by testing candidate files in order and returning the
 * first that can be executed. findDriverProgram collects the running program's folder and PATH and
 * hands both to resolveDriverProgram, which keeps no state and only asks the file system.
 */
#include "client/DriverLookup.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "common/System.h"

namespace client {

namespace {

bool isExecutableFile(const std::string& path) {
    // The regular-file test is needed because a folder one may enter also passes X_OK. stat
    // follows symbolic links, so a link to a program counts.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty()) return "./" + name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::string resolveDriverProgram(const std::string& name, const std::string& programDir, const std::string& searchPath) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    if (!programDir.empty()) {
        const std::string beside = joined(programDir, name);
        if (isExecutableFile(beside)) return beside;
    }
    // Without this return, the loop would take an empty search path as one empty entry, the
    // current folder.
    if (searchPath.empty()) return name;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = searchPath.find(':', start);
        // "/usr/bin::/bin" gives "/usr/bin", "" and "/bin" in turn; joined() makes "./" of the
        // empty one.
        const std::string dir = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = joined(dir, name);
        if (isExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return name;
}

std::string findDriverProgram(const std::string& name) {
    const std::string own = common::executablePath();
    const auto slash = own.rfind('/');
    // For a program directly under the root slash is 0, and substr would give an empty folder,
    // which skips the look beside it.
    const std::string dir = slash == std::string::npos ? std::string() : slash == 0 ? "/" : own.substr(0, slash);
    const char* path = std::getenv("PATH");
    return resolveDriverProgram(name, dir, path ? path : "");
}

}  // namespace client
