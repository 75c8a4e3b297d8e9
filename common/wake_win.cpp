// common::Wake on Windows: an auto-reset event, waited on together with the
// handle; the wait that sees it signalled has consumed it.
#include <windows.h>

#include <system_error>

#include "common/Wake.h"

namespace common {

namespace {

HANDLE native(NativeHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

Wake::Wake() {
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "Unable to create a wake-up");
    handle_ = reinterpret_cast<NativeHandle>(event);
}

Wake::~Wake() {
    ::CloseHandle(native(handle_));
}

void Wake::signal() {
    ::SetEvent(native(handle_));
}

bool Wake::consume() {
    return ::WaitForSingleObject(native(handle_), 0) == WAIT_OBJECT_0;
}

Ready waitReadableOrWoken(NativeHandle handle, Wake& wake, int timeoutMs) {
    if (handle == kInvalidHandle || handle == 0)
        return Ready::kFailed;
    // The wake first: when both are signalled, the lowest index is the one
    // reported (and the only one consumed).
    const HANDLE handles[2] = {native(wake.handle()), native(handle)};
    const DWORD bound = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    switch (::WaitForMultipleObjects(2, handles, FALSE, bound)) {
    case WAIT_OBJECT_0:
        return Ready::kWoken;
    case WAIT_OBJECT_0 + 1:
        return Ready::kReadable;
    case WAIT_TIMEOUT:
        return Ready::kTimedOut;
    default:
        return Ready::kFailed;
    }
}

}  // namespace common
