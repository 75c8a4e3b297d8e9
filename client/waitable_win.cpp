/*
 * Maps integers to event handles for the whole process, under one mutex. Numbers count up from 1
 * and are not handed out again after being forgotten, so a stale number finds null, not another
 * event. The handles are not closed here.
 */
#include "client/waitable_win.h"

#include <map>
#include <mutex>

namespace client {

namespace {

std::mutex lock;
std::map<int, HANDLE> events;  // under lock
int next = 1;                  // under lock

}  // namespace

int registerWaitable(HANDLE event) {
    std::lock_guard<std::mutex> guard(lock);
    events[next] = event;
    return next++;
}

void forgetWaitable(int number) {
    std::lock_guard<std::mutex> guard(lock);
    events.erase(number);
}

HANDLE waitableHandle(int number) {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = events.find(number);
    return found == events.end() ? nullptr : found->second;
}

}  // namespace client
