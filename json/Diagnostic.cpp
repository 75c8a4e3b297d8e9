#include "json/Diagnostic.h"

#include <cstdio>

namespace jsonx {

void reportInvalidKind(int kind) noexcept {
    // One fprintf call, so the line stays whole when other threads write too.
    std::fprintf(stderr, "jsonx::json: Invalid data type %d\n", kind);
    std::fflush(stderr);
}

}  // namespace jsonx
