// The UUID value and its text conversions.
#include "common/Uuid.h"

#include "common/EventId.h"

#include <gtest/gtest.h>

#include <string>

using common::Uuid;

TEST(UuidText, CanonicalTextsRoundTripInLowerCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {"0123ABCD-89Ef-aBcD-1234-5678Abcdef09", "0123abcd-89ef-abcd-1234-5678abcdef09"},
        {common::kEventIdText, common::kEventIdText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        testing::internal::CaptureStderr();
        const Uuid u = Uuid::fromText(c.in);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(u.valid());
        EXPECT_EQ(u.toText(), c.out);
    }
}

TEST(UuidText, FieldsFollowTheClassicLayout) {
    const Uuid u = Uuid::fromText("01234567-89ab-cdef-0011-223344556677");
    EXPECT_EQ(u.data1(), 0x01234567u);
    EXPECT_EQ(u.data2(), 0x89abu);
    EXPECT_EQ(u.data3(), 0xcdefu);
    const std::array<std::uint8_t, 8> tail = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(u.data4(), tail);
    EXPECT_EQ(u, Uuid::fromText("01234567-89AB-CDEF-0011-223344556677"));
    EXPECT_NE(u, Uuid::fromText("01234567-89ab-cdef-0011-223344556678"));
}

TEST(UuidText, AnythingElseIsInvalidWithOneDiagnosticLine) {
    const std::string cases[] = {
        "",
        "not a uuid",
        "0123456789abcdef0123456789abcdef",          // no dashes
        "{01234567-89ab-cdef-0011-223344556677}",    // braces
        "01234567-89ab-cdef-0011-22334455667",       // short
        "01234567-89ab-cdef-0011-2233445566778",     // long
        "01234567-89ab-cdef-0011-22334455667g",      // not hexadecimal
        "01234567+89ab-cdef-0011-223344556677",      // wrong separator
        "0123456-789ab-cdef-0011-223344556677",      // dash misplaced
        " 01234567-89ab-cdef-0011-22334455667",      // leading space
        std::string("01234567-89ab-cdef-0011-22334455667\0", 36),
        "01234567-89ab-cdef-0011-223344556677-extra-characters",  // longer than 39
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStderr();
        const Uuid u = Uuid::fromText(text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(u.valid());
        EXPECT_EQ(u.toText(), "");
        EXPECT_EQ(err, "Unable to parse UUID \"" + text + "\", error code is 1705\n");
    }
}

TEST(UuidText, DefaultValueIsInvalid) {
    EXPECT_FALSE(Uuid().valid());
    EXPECT_EQ(Uuid().toText(), "");
}

TEST(EventId, IsParsedAndPrintsAsItsText) {
    ASSERT_TRUE(common::eventId().valid());
    EXPECT_EQ(common::eventId().toText(), common::kEventIdText);
    EXPECT_EQ(std::string(common::kEventIdText).size(), 36u);
}
