/*
 * Opens the file once and makes every check on that open descriptor, in the order type, owner,
 * mode, before a single byte is read. Each failure closes the descriptor and throws; where content
 * was already read, it is wiped first. The first two lines then become the credentials, and
 * further lines are ignored.
 */
#include "bridge/Credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bridge {

namespace {

// Same as ssh: nothing for group or others, so nobody else learns the password.
constexpr mode_t kForbidden = S_IRWXG | S_IRWXO;
constexpr std::size_t kMaxFile = 4096;

// The mask drops the file type bits, so 0100644 is shown as "0644".
std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

void wipe(std::string& text) {
    // Writing through a volatile pointer keeps the compiler from dropping the zeros as stores
    // nobody reads. It must happen before clear(), after which size() is 0.
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

std::string takeLine(const std::string& content, std::size_t& pos) {
    const std::size_t end = content.find('\n', pos);
    std::string line = content.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // At the end of the content pos stays at its size, where substr still gives an empty string. A
    // file with one line therefore yields an empty password instead of an exception.
    pos = end == std::string::npos ? content.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// Declaring the destructor leaves the struct without an implicit move: a std::move copies, and
// each copy wipes its own password when it dies.
Credentials::~Credentials() { wipe(password); }

Credentials readCredentials(const std::string& path) {
    const std::string what = "credentials file " + path;
    // O_NOFOLLOW: the checks below must concern the file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, because lstat may overwrite errno before the message is made.
        const int e = errno;
        struct stat link {};
        // ELOOP can also come from links among the directories of the path, so lstat confirms that
        // the last part itself is the link.
        if (e == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            throw std::runtime_error(what + " is a symbolic link: the bridge reads only the file itself, so that the "
                                            "checks of its owner and mode concern what is read; give the path of the file");
        throw std::runtime_error(what + ": " + std::strerror(e));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw std::runtime_error(what + ": " + std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error(what + " is not a regular file");
    }
    // Root is accepted as owner besides the effective user of the process.
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        ::close(fd);
        throw std::runtime_error(what + " belongs to another user (uid " + std::to_string(st.st_uid) +
                                 "): it must belong to the user running the bridge");
    }
    if ((st.st_mode & kForbidden) != 0) {
        ::close(fd);
        throw std::runtime_error(what + " is accessible by others (mode " + modeText(st.st_mode) +
                                 "), so its password is not private: run chmod 600 " + path);
    }
    std::string content;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            wipe(content);
            throw std::runtime_error(what + ": " + std::strerror(e));
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
        std::memset(buffer, 0, sizeof buffer);
        if (content.size() > kMaxFile) {
            ::close(fd);
            wipe(content);
            throw std::runtime_error(what + " is larger than 4096 bytes: it holds a user name and a password only");
        }
    }
    ::close(fd);
    Credentials c;
    std::size_t pos = 0;
    c.username = takeLine(content, pos);
    c.password = takeLine(content, pos);
    // Done before the user name check, so the throw below leaves no content behind in this string.
    wipe(content);
    if (c.username.empty())
        throw std::runtime_error(what + " has no user name: its first line is the user name, its second the password");
    return c;
}

}  // namespace bridge
