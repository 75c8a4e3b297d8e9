// strtod in the "C" locale on Linux: strtod_l with a locale made once.
#include <locale.h>
#include <stdlib.h>

#include "json/ClassicNumber.h"

namespace jsonx {

namespace {

locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Made before main, not on the first command.
[[maybe_unused]] const locale_t kForceLocale = cLocale();

}  // namespace

double strtodClassic(const char* text, char** end) {
    return strtod_l(text, end, cLocale());
}

}  // namespace jsonx
