// The credentials file: read only when nobody but its owner can read it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bridge/Credentials.h"
#include "harness/Broker.h"

namespace {

// Gives an empty string when reading succeeds, so a test that searches the error for a phrase
// fails as it should. Exceptions of another type pass through and fail the test.
std::string errorOf(const std::string& path) {
    try {
        bridge::readCredentials(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// The rows fix how lines are read: LF or CRLF ends are removed, blanks inside the password stay,
// and a missing or empty second line means an empty password.
TEST(Credentials, ReadsUserAndPasswordFromAPrivateFile) {
    harness::TempDir dir;
    struct Case {
        const char* content;
        const char* user;
        const char* password;
    } cases[] = {
        {"site-north\ns3cret: with spaces\n", "site-north", "s3cret: with spaces"},
        {"site-north\r\npw\r\n", "site-north", "pw"},
        {"only-user", "only-user", ""},
        {"u\n\n", "u", ""},
    };
    for (const Case& c : cases) {
        dir.write("cred", c.content, 0600);
        const bridge::Credentials got = bridge::readCredentials(dir.file("cred"));
        EXPECT_EQ(got.username, c.user);
        EXPECT_EQ(got.password, c.password);
    }
    // Mode 0400 is stricter than 0600 and accepted: the rule is about group and others, not about
    // one exact mode.
    dir.write("cred", "u\npw\n", 0400);
    EXPECT_EQ(bridge::readCredentials(dir.file("cred")).password, "pw");
}

TEST(Credentials, RefusesAFileOthersCanReachAndSaysWhatToDoWithoutItsContent) {
    harness::TempDir dir;
    // Each mode sets at least one bit for group or others, also write alone (0620, 0602) or
    // execute alone (0610).
    for (const unsigned mode : {0644u, 0640u, 0604u, 0620u, 0602u, 0660u, 0610u}) {
        dir.write("cred", "user\ntopsecret\n", mode);
        const std::string error = errorOf(dir.file("cred"));
        EXPECT_NE(error.find("chmod 600"), std::string::npos) << std::oct << mode << ": " << error;
        EXPECT_NE(error.find(dir.file("cred")), std::string::npos) << error;
        // This check would hold for an empty error too, so it has meaning only beside the two
        // above it.
        EXPECT_EQ(error.find("topsecret"), std::string::npos) << error;
    }
}

TEST(Credentials, RefusesWhatIsNoUsableFile) {
    harness::TempDir dir;
    EXPECT_NE(errorOf(dir.file("missing")).find("No such file"), std::string::npos);
    EXPECT_NE(errorOf(dir.path()).find("not a regular file"), std::string::npos);
    dir.write("empty", "", 0600);
    EXPECT_NE(errorOf(dir.file("empty")).find("no user name"), std::string::npos);
    dir.write("target", "u\np\n", 0600);
    // The target is a valid private file, so the link itself is the one thing left to refuse.
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    // A link could point the checks elsewhere: refused, and said in words.
    const std::string linkError = errorOf(dir.file("link"));
    EXPECT_NE(linkError.find("is a symbolic link"), std::string::npos) << linkError;
    EXPECT_NE(linkError.find(dir.file("link")), std::string::npos) << linkError;
    dir.write("big", std::string(5000, 'x'), 0600);
    EXPECT_NE(errorOf(dir.file("big")).find("larger than"), std::string::npos);
}

}  // namespace
