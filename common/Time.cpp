#include "common/Time.h"

#include <chrono>

namespace common {

std::int64_t minuteMillis() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return ((ms % 60000) + 60000) % 60000;
}

}  // namespace common
