// Writes the protocol reference page: varno_reference_page OUTPUT VERSION
// [PAGE ...], each PAGE named for SEE ALSO as "varno(1)". Run by the build.
#include <fstream>
#include <iostream>

#include "protocol/ReferencePage.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " OUTPUT VERSION [PAGE ...]\n";
        return 2;
    }
    const std::vector<std::string> pages(argv + 3, argv + argc);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << protocol::referencePage(argv[2], pages);
    out.close();
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
