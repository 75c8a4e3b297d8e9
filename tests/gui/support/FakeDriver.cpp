// A stand-in for VarnoTCU in the GUI's tests. The client starts its driver
// without arguments, so the test steers it through the environment:
//   VARNO_FAKE_SCRIPT   file with one JSON text per line, each written to
//                       standard output as LF, text, NUL at start
//   VARNO_FAKE_STDERR   text written to standard error at start
//   VARNO_FAKE_EXIT     exit at once (after the above) with this code
//   VARNO_FAKE_RECORD   file that receives every byte read from standard input
//   VARNO_FAKE_IGNORE_QUIT  when set, quit is ignored (the process waits to be killed)
// Otherwise it ends with exit code 0 when it has read a quit command or
// standard input closes.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main() {
    if (const char* script = std::getenv("VARNO_FAKE_SCRIPT")) {
        std::ifstream in(script);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            writeAll(1, "\n" + line + std::string(1, '\0'));
        }
    }
    if (const char* text = std::getenv("VARNO_FAKE_STDERR")) writeAll(2, text);
    if (const char* code = std::getenv("VARNO_FAKE_EXIT")) return std::atoi(code);

    const bool ignoreQuit = std::getenv("VARNO_FAKE_IGNORE_QUIT") != nullptr;
    std::FILE* record = nullptr;
    if (const char* path = std::getenv("VARNO_FAKE_RECORD")) record = std::fopen(path, "ab");

    std::string command;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) break;
        if (record) {
            std::fwrite(buffer, 1, static_cast<std::size_t>(n), record);
            std::fflush(record);
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\x02') {
                if (static_cast<unsigned char>(buffer[i]) >= 0x20) command += buffer[i];
                continue;
            }
            if (command == "{\"cmd\":\"quit\"}" && !ignoreQuit) {
                if (record) std::fclose(record);
                return 0;
            }
            command.clear();
        }
    }
    if (record) std::fclose(record);
    if (ignoreQuit) {
        // Standard input closed: still ignore it, until killed.
        for (;;) ::pause();
    }
    return 0;
}
