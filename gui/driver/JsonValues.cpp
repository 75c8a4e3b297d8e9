/*
 * Turns a JSON number into an int, testing for NaN first because it would slip past both clamps
 * into an undefined cast.
 */
#include "gui/driver/JsonValues.h"

#include <climits>
#include <cmath>

namespace gui {

int jsonInt(const QJsonValue& value, int fallback) {
    if (!value.isDouble()) return fallback;
    const double d = value.toDouble();
    if (std::isnan(d)) return fallback;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(d);
}

}  // namespace gui
