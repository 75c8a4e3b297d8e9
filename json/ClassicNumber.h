// strtod in the "C" locale whatever the process locale is, so that a decimal
// comma locale cannot change what "0.5" means. The platform halves are
// classic_number_linux.cpp and classic_number_win.cpp.
#pragma once

namespace jsonx {

// As std::strtod, errno included, with '.' as the decimal point.
double strtodClassic(const char* text, char** end);

}  // namespace jsonx
