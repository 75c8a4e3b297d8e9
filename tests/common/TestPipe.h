// A pipe of C runtime file numbers for the input tests, on Linux and on
// Windows alike.
#pragma once

#include <cstddef>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace testpipe {

inline bool makePipe(int fds[2]) {
#ifdef _WIN32
    return ::_pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) == 0;
#else
    return ::pipe2(fds, O_CLOEXEC) == 0;
#endif
}

// The count written, or -1.
inline long writeTo(int fd, const char* bytes, std::size_t count) {
#ifdef _WIN32
    return ::_write(fd, bytes, static_cast<unsigned>(count));
#else
    return static_cast<long>(::write(fd, bytes, count));
#endif
}

inline void closeFile(int fd) {
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
}

}  // namespace testpipe
