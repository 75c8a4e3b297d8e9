// A corpus of protocol messages as the driver writes and reads them:
// commands, responses, monitor lines, progress and information events, and
// the response of a scenery download with 1000 entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Corpus {
    std::vector<std::string> texts;
    std::size_t bytes = 0;
};

// Deterministic: the same corpus on every run.
const Corpus& protocolCorpus();

}  // namespace bench
