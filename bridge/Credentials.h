// The broker user name and password, read from a file that only its owner
// may read (the way ssh treats a private key), never from the command line
// or the environment.
#pragma once

#include <string>

namespace bridge {

struct Credentials {
    std::string username;
    std::string password;
    ~Credentials();  // overwrites the password before the memory is freed
};

// The file holds the user name on its first line and the password on its
// second (line ends LF or CR LF; the password may be absent). Throws
// std::runtime_error naming the file and what to do: missing, a symbolic
// link, not a regular file, owned by someone else, readable or writable by group or others,
// empty user name. The error text never contains the file's content.
Credentials readCredentials(const std::string& path);

}  // namespace bridge
