/*
 * Prefixes one line and hands it whole to standard error.
 */
#include "varnod/Journal.h"

#include "common/ErrorLine.h"

namespace varnod {

void tell(const std::string& line) { common::ErrorLine() << "varnod: " << line << "\n"; }

}  // namespace varnod
