// writeOut on Windows: the bytes as they are (no CR before each line feed),
// and a closed pipe as OutputClosed.
#include "cli/Output.h"

#include <windows.h>

#include <stdexcept>

#include "common/System.h"

namespace cli {

void writeOut(const std::string& text) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        if (::WriteFile(out, text.data() + done, chunk, &n, nullptr) && n > 0) {
            done += n;
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) throw OutputClosed();
        throw std::runtime_error("cannot write the result to standard output: " +
                                 common::systemErrorText(static_cast<int>(error)));
    }
}

}  // namespace cli
