// varno_find_driver [NAME]: prints the running program's own path, then the
// driver that NAME (VarnoTCU by default) means for it, one per line.
#include <iostream>

#include "client/DriverLookup.h"
#include "common/System.h"

int main(int argc, char** argv) {
    std::cout << common::executablePath() << "\n"
              << client::findDriverProgram(argc > 1 ? argv[1] : client::kDriverName) << "\n";
    return 0;
}
