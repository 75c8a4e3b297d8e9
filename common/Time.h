// Time helpers shared by the driver's event producers.
#pragma once

#include <cstdint>

namespace common {

// Milliseconds elapsed in the current minute of the system clock (0 to 59999).
std::int64_t minuteMillis();

}  // namespace common
