// Progress of a transfer on standard error: a bar redrawn in place on a
// terminal, plain lines otherwise, nothing when quiet.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

class Progress {
public:
    enum class Style { None, Bar, Lines };
    // Percent: the driver's value is a percentage; Count: it counts items
    // from offset on (a scenery download reports one step per entry).
    enum class Measure { Percent, Count };

    Progress(Style style, Measure measure, std::string label, int offset = 0, std::FILE* out = stderr);
    // Ends a bar's line.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A Bar on a terminal, Lines otherwise, None when quiet.
    static Style styleFor(bool quiet, std::FILE* out = stderr);

    void update(int driverValue);
    // Draws the final state and ends the line.
    void done();

private:
    void draw(int value);

    Style style_;
    Measure measure_;
    std::string label_;
    int offset_;
    std::FILE* out_;
    int last_ = -1;
    bool open_ = false;  // a bar line that is not ended yet
};

}  // namespace cli
