// An event of the main loop's queue: the only way other threads talk to it.
#pragma once

#include <functional>

#include "jobs/EventKind.h"
#include "json/jsonx.h"

namespace tcu {

class TCU_Thread;

struct Event {
    jobs::EventKind kind = jobs::kHostCommand;
    TCU_Thread* channel = nullptr; // never null once posted
    jsonx::json payload;
    // An exception that accompanies another report of the same fault (the
    // link's own exception beside a read error, which also fails the job):
    // it never counts for the initialisation's retry rule and is dropped only
    // for the channel being initialised (whose failing job is reported).
    bool secondary = false;
};

// How channels post to the main loop (MainLoop::post in the driver).
using EventSink = std::function<void(Event)>;

}  // namespace tcu
