// How soon a TCU that was unplugged and plugged back is served again: from
// the moment its port reappears to the channel's connect_indication.
#pragma once

#include <vector>

#include "bench/driver/Benchmarks.h"

namespace bench {

// One driver with one simulated TCU, unplugged and plugged back rounds
// times; per round the milliseconds from the reappearance to
// connect_indication, minus the open's settle pause that the link
// prescribes (the TCU answers at once, so no other dialogue wait is in it).
std::vector<double> runReattach(const Settings& s, int rounds);

}  // namespace bench
