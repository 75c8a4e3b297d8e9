// strtod in the "C" locale on Windows: _strtod_l with a locale made once.
#include <locale.h>
#include <stdlib.h>

#include "json/ClassicNumber.h"

namespace jsonx {

namespace {

_locale_t cLocale() {
    static const _locale_t loc = _create_locale(LC_ALL, "C");
    return loc;
}

// Made before main, not on the first command.
[[maybe_unused]] const _locale_t kForceLocale = cLocale();

}  // namespace

double strtodClassic(const char* text, char** end) {
    return _strtod_l(text, end, cLocale());
}

}  // namespace jsonx
