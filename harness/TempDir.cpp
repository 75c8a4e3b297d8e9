/*
 * Creates a uniquely named folder in the constructor, writes files into it on request and deletes
 * the whole tree in the destructor, where errors are dropped because a destructor must not throw.
 */
#include "harness/TempDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace harness {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varno-test-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern is the real name only once it has succeeded.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// chmod comes after the writing, so the umask does not narrow mode and a new file can be made
// read-only, as with 0400.
void TempDir::write(const std::string& name, const std::string& content, unsigned mode) const {
    const std::string path = file(name);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    ::chmod(path.c_str(), mode);
}

}  // namespace harness
