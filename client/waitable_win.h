// Windows only: events that the client's waits take beside their pipes,
// under the numbers its interfaces pass around where Linux passes a
// descriptor to poll (InterruptSignals::fd, the interrupt of a read).
#pragma once

#include <windows.h>

namespace client {

// A number for the event, valid until forgotten.
int registerWaitable(HANDLE event);
void forgetWaitable(int number);
// The event of a number; null for a number that names none.
HANDLE waitableHandle(int number);

}  // namespace client
