// A temporary folder of a test's or a benchmark's own, gone with its owner.
#pragma once

#include <string>

namespace harness {

// A new folder under $TMPDIR or /tmp (mode 0700), removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content, unsigned mode = 0600) const;

private:
    std::string path_;
};

}  // namespace harness
