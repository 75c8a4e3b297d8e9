// The protocol's size limits that both sides must know.
#pragma once

#include <cstddef>

namespace protocol {

// A command (its JSON text up to the 0x02 that ends it, control bytes not
// counted) longer than this is refused by the driver unread; hosts refuse to
// send one.
inline constexpr std::size_t kMaxCommandBytes = std::size_t(1) << 20;

// Commands waiting for one channel; one more is refused at once with
// "Command queue full".
inline constexpr std::size_t kQueueLimit = 1000;

}  // namespace protocol
