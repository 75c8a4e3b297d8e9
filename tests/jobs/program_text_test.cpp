// The program table entry text of setPC.
#include <gtest/gtest.h>

#include <string>

#include "jobs/ProgramText.h"

namespace {

TEST(ProgramText, HexadecimalGroupAndLoad) {
    struct Case { std::int64_t group, watt; const char* text; };
    const Case cases[] = {
        {1, 0, "0;0000"},
        {3, 250, "2;00FA"},
        {16, 65535, "F;FFFF"},
        {17, 65535, "10;FFFF"},
        {11, 65536, "A;10000"},  // the width is a minimum
        {256, 171, "FF;00AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jobs::program::programText(c.group, c.watt), c.text) << c.group << " " << c.watt;
}

}  // namespace
