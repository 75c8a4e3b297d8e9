// writeOut on Linux: straight to the descriptor, so that a reader that has
// gone (EPIPE, with SIGPIPE ignored) is told apart from a failed write.
#include "cli/Output.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace cli {

void writeOut(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking by whoever opened it.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&out, 1, -1);
        } else if (n < 0 && errno == EPIPE) {
            throw OutputClosed();
        } else {
            throw std::runtime_error(std::string("cannot write the result to standard output: ") +
                                     (n < 0 ? std::strerror(errno) : "nothing was written"));
        }
    }
}

}  // namespace cli
