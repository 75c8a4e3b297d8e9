#include "varnod/Journal.h"

#include <cerrno>

#include <unistd.h>

namespace varnod {

void tell(const std::string& line) {
    const std::string text = "varnod: " + line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return;  // standard error itself failed: there is nowhere left to say so
        }
    }
}

}  // namespace varnod
