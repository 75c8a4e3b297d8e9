// Reading numbers out of driver messages without undefined conversions.
#pragma once

#include <QJsonValue>

namespace gui {

// The value as an int: integral doubles inside the int range convert, numbers
// outside it clamp to the nearest end, fractions truncate toward zero;
// anything that is not a number gives fallback.
int jsonInt(const QJsonValue& value, int fallback = 0);

// A member counts as present when it is neither missing nor JSON null.
inline bool isPresent(const QJsonValue& value) { return !value.isNull() && !value.isUndefined(); }

}  // namespace gui
