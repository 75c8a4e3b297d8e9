// The one-line diagnostic for a value whose kind number is out of range.
#pragma once

namespace jsonx {

// Writes "jsonx::json: Invalid data type <kind>" and a line end to standard error.
void reportInvalidKind(int kind) noexcept;

}  // namespace jsonx
