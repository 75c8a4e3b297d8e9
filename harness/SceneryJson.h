// The simulator's scenery entries as the host writes them in a SceneryUpload
// and reads them from a SceneryDownload, for the tests and benchmarks that
// compare what the driver carried with what the simulated TCU holds.
#pragma once

#include <vector>

#include "json/jsonx.h"
#include "sim/Simulator.h"

namespace harness {

// {"hour","minute","days","dom","month","grNo","br"}
jsonx::json sceneryJson(const sim::SceneryEntry& entry);
// An array of them, in order.
jsonx::json sceneryJson(const std::vector<sim::SceneryEntry>& entries);

}  // namespace harness
