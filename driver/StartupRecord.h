// What the start-up keeps of one channel: where its initialisation stands
// and what its last init job reported. Kept by the driver, on the main
// thread only; the channel object knows nothing of it.
#pragma once

#include "driver/Messages.h"

namespace driver {

// The numbers appear in the main loop's "invalid state" diagnostic. kLost:
// the channel's device has gone; the channel waits for it to come back.
enum ChannelState : int { kIdle = 0, kInitialising = 1, kSettingClock = 2, kRebooting = 3, kReady = 4, kLost = 5 };

struct StartupRecord {
    int state = kIdle;
    // Given up after its reboots: never ready.
    bool givenUp = false;
    ChannelIdentity identity;  // from the last init result
    // Announced ready before: a later announcement names its port.
    bool announced = false;
};

}  // namespace driver
