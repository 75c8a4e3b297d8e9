// A folder of its own under $TMPDIR (or /tmp) for a test or benchmark,
// removed with everything in it at the end.
#pragma once

#include <string>

namespace harness {

class TempDir {
public:
    // Throws std::runtime_error when no folder can be made.
    explicit TempDir(const std::string& prefix = "varno");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace harness
