// A parent for the tests of a test's children: starts /bin/sh -c 'exec sleep
// 600' the way its argument names, writes the child's pid on a line, and
// waits until its standard input ends or it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/ChildProcess.h"
#include "harness/DriverProcess.h"
#include "harness/WatchedProgram.h"

int main(int argc, char** argv) {
    const std::string how = argc == 2 ? argv[1] : "";
    const std::string program = "/bin/sh";
    const std::vector<std::string> args{"-c", "exec sleep 600"};
    std::unique_ptr<client::ChildProcess> child;
    std::unique_ptr<harness::WatchedProgram> watched;
    std::unique_ptr<harness::DriverProcess> driver;
    int pid = -1;
    if (how == "ending") {
        client::ChildOptions options;
        options.program = program;
        options.args = args;
        options.in = options.out = client::ChildStream::Null;
        options.endWithParent = true;
        child = std::make_unique<client::ChildProcess>(options);
        pid = child->pid();
    } else if (how == "watched") {
        watched = std::make_unique<harness::WatchedProgram>(program, args);
        pid = watched->pid();
    } else if (how == "driver") {
        driver = std::make_unique<harness::DriverProcess>(program, std::map<std::string, std::string>{}, args);
        pid = driver->pid();
    } else {
        std::fprintf(stderr, "usage: %s ending|watched|driver\n", argv[0]);
        return 2;
    }
    std::printf("%d\n", pid);
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
