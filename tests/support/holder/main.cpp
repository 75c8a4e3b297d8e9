// varno_port_holder DEVICE: holds a serial port open and locked, as a
// terminal program does, until its standard input ends. Writes "k" once it
// holds the port, "x" and the reason when it cannot.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: varno_port_holder DEVICE\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::printf("x %s\n", std::strerror(errno));
        return 1;
    }
    ::ioctl(fd, TIOCEXCL);
    std::fputs("k\n", stdout);
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    ::ioctl(fd, TIOCNXCL);
    return 0;
}
