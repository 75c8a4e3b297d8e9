// The brightness commands getCS, setCS, getFixed, setFixed, getMaxBr,
// setMaxBr, setBR, debugOn and debugOff (registered by addBrightnessCommands,
// Commands.h). The functions below read and check a command's "data" and give
// the text the job sends; the handlers call them before starting a job, so a
// bad value fails with its parameter text and nothing goes to the TCU. The
// types and limits are those of the protocol table (protocol/Commands.cpp).
#pragma once

#include <string>

#include "json/jsonx.h"

namespace jobs::brightness {

// setCS: the text form of "data"; it must be a value with a non-empty text
// form and no control characters (a CR would end the line early).
std::string controlSettingText(const jsonx::json& command);
// setFixed: "data" {"grNo": 1-16, "br": percent, negative = not fixed}.
std::string fixedValueText(const jsonx::json& command);
// setMaxBr: "data" a percent, not negative.
std::string maxBrightnessText(const jsonx::json& command);
// setBR: "data" {"ip": four values 0-255, "br": 0-255}, each read as text,
// then as a decimal number.
std::string brightnessText(const jsonx::json& command);

}  // namespace jobs::brightness
