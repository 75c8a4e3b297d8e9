// RS232::Serial on Windows: the COM device opened for overlapped I/O, so
// that the link thread can sleep in WaitCommEvent until a byte arrives or
// its wake is signalled, while other threads write.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/System.h"
#include "port/Serial.h"

namespace RS232 {

namespace {

// The longest a read of bytes already queued may take before it is cancelled.
constexpr DWORD kReadBoundMs = 1000;

HANDLE native(common::NativeHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The handle of an open port; a closed one cannot be read or written.
HANDLE openHandle(common::NativeHandle handle, const std::string& name) {
    if (handle == common::kInvalidHandle)
        throw std::runtime_error("Serial port is not open: " + name);
    return native(handle);
}

SerialError errorOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
        return SerialError::kNoDevice;
    // A COM port that another program has open refuses with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return SerialError::kBusy;
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
        return SerialError::kHungUp;
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT:
        return SerialError::kTimedOut;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_SUPPORTED:
        return SerialError::kUnsupported;
    default:
        return SerialError::kFailed;
    }
}

IoResult failed(DWORD error) {
    IoResult result;
    result.error = errorOf(error);
    result.osCode = static_cast<int>(error);
    result.reason = common::systemErrorText(static_cast<int>(error));
    return result;
}

IoResult moved(DWORD count) {
    IoResult result;
    result.count = static_cast<int>(count);
    return result;
}

std::string openReason(DWORD error) {
    switch (errorOf(error)) {
    case SerialError::kNoDevice:
        return "no such device";
    case SerialError::kBusy:
        return "in use by another program";
    default:
        return common::systemErrorText(static_cast<int>(error));
    }
}

[[noreturn]] void fail(const std::string& message, DWORD error, const std::string& why) {
    throw OpenError(message, errorOf(error), static_cast<int>(error), why);
}

// One manual-reset event per thread for its overlapped operations: a
// thread has at most one of them in flight.
HANDLE threadEvent() {
    struct Holder {
        HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~Holder() {
            if (event != nullptr)
                ::CloseHandle(event);
        }
    };
    thread_local Holder holder;
    return holder.event;
}

struct Overlapped : OVERLAPPED {
    Overlapped() : OVERLAPPED{} {
        hEvent = threadEvent();
        ::ResetEvent(hEvent);
    }
};

// Waits for an operation that was started, whatever its outcome.
bool finish(HANDLE port, Overlapped& operation, BOOL started, DWORD& count, DWORD& error) {
    if (!started) {
        error = ::GetLastError();
        if (error != ERROR_IO_PENDING)
            return false;
    }
    if (!::GetOverlappedResult(port, &operation, &count, TRUE)) {
        error = ::GetLastError();
        return false;
    }
    return true;
}

bool inputWaiting(HANDLE port) {
    DWORD errors = 0;
    COMSTAT status{};
    return ::ClearCommError(port, &errors, &status) && status.cbInQue > 0;
}

}  // namespace

void Serial::open() {
    if (isOpen())
        throw std::runtime_error("Already open: " + name_);

    const std::string path = "\\\\.\\" + name_;
    HANDLE port = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        fail("Unable to open file: " + name_, error, openReason(error));
    }
    auto closeAndFail = [port](const std::string& message) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(port);
        fail(message, error, common::systemErrorText(static_cast<int>(error)));
    };
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port, &dcb))
        closeAndFail("Unable to get COMM state: " + name_);
    // Raw, as on Linux: binary, no flow control, errors do not stop I/O.
    dcb.BaudRate = static_cast<DWORD>(baudRate_);
    dcb.ByteSize = byteSize_;
    dcb.Parity = static_cast<BYTE>(parity_ & 0xFF);
    dcb.StopBits = static_cast<BYTE>(stopBits_ & 0xFF);
    dcb.fBinary = TRUE;
    dcb.fParity = dcb.Parity != NOPARITY;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(port, &dcb))
        closeAndFail("Unable to set COMM state: " + name_);
    // Room for the longest TCU line in the driver's queues.
    ::SetupComm(port, 4096, 4096);
    ::PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    // A read returns at once with what has arrived. A write waits as long as
    // its bytes need on the line, twice over, and a second more; a port that
    // takes nothing for that long is stuck, and the short count says so.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>((20000 + std::max(baudRate_, 1) - 1) / std::max(baudRate_, 1));
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!::SetCommTimeouts(port, &timeouts))
        closeAndFail("Unable to set COMM state" + name_);
    if (!::SetCommMask(port, EV_RXCHAR | EV_ERR))
        closeAndFail("Unable to set COMM state: " + name_);
    handle_ = reinterpret_cast<common::NativeHandle>(port);
}

void Serial::close() {
    const common::NativeHandle handle = handle_.exchange(common::kInvalidHandle);
    if (handle == common::kInvalidHandle)
        return;
    // Ends a WaitCommEvent in flight on another thread.
    ::CloseHandle(native(handle));
}

IoResult Serial::read(void* buffer, int count) {
    const HANDLE port = openHandle(handle_, name_);
    if (count <= 0)
        return moved(0);
    // Only what the driver already holds: a read is never left waiting for
    // bytes, whatever the time-outs make of it.
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(port, &errors, &status))
        return failed(::GetLastError());
    const DWORD wanted = std::min(static_cast<DWORD>(count), status.cbInQue);
    if (wanted == 0)
        return moved(0);
    Overlapped operation;
    DWORD got = 0;
    DWORD error = ERROR_SUCCESS;
    const BOOL started = ::ReadFile(port, buffer, wanted, &got, &operation);
    if (!started && ::GetLastError() == ERROR_IO_PENDING &&
        ::WaitForSingleObject(operation.hEvent, kReadBoundMs) == WAIT_TIMEOUT)
        ::CancelIoEx(port, &operation);
    if (!finish(port, operation, started, got, error) && got == 0)
        return error == ERROR_OPERATION_ABORTED ? moved(0) : failed(error);
    return moved(got);
}

IoResult Serial::write(const void* buffer, int count) {
    const HANDLE port = openHandle(handle_, name_);
    if (count <= 0)
        return moved(0);
    Overlapped operation;
    DWORD written = 0;
    DWORD error = ERROR_SUCCESS;
    const BOOL started = ::WriteFile(port, buffer, static_cast<DWORD>(count), &written, &operation);
    if (!finish(port, operation, started, written, error))
        return written > 0 ? moved(written) : failed(error);
    if (written == 0)
        return failed(ERROR_SEM_TIMEOUT);
    return moved(written);
}

IoResult Serial::flush() {
    const HANDLE port = openHandle(handle_, name_);
    if (!::FlushFileBuffers(port))
        return failed(::GetLastError());
    return moved(0);
}

int Serial::waitReadable(int timeoutMs, common::Wake& wake) {
    const common::NativeHandle handle = handle_;
    if (handle == common::kInvalidHandle)
        return kFailed;
    HANDLE port = native(handle);
    if (wake.consume())
        return kWoken;
    if (inputWaiting(port))
        return kReadable;
    Overlapped operation;
    DWORD events = 0;
    if (::WaitCommEvent(port, &events, &operation))
        return kReadable;
    if (::GetLastError() != ERROR_IO_PENDING)
        return kFailed;
    DWORD unused = 0;
    // A byte that came between the look at the queue and the start of the
    // wait may not count as an event.
    if (inputWaiting(port)) {
        ::CancelIoEx(port, &operation);
        ::GetOverlappedResult(port, &operation, &unused, TRUE);
        return kReadable;
    }
    const common::Ready ready =
        common::waitReadableOrWoken(reinterpret_cast<common::NativeHandle>(operation.hEvent), wake, timeoutMs);
    if (ready == common::Ready::kReadable) {
        ::GetOverlappedResult(port, &operation, &unused, FALSE);
        return kReadable;
    }
    // The operation must be over before its record goes out of scope.
    ::CancelIoEx(port, &operation);
    ::GetOverlappedResult(port, &operation, &unused, TRUE);
    switch (ready) {
    case common::Ready::kWoken:
        return kWoken;
    case common::Ready::kTimedOut:
        return kTimedOut;
    default:
        return kFailed;
    }
}

}  // namespace RS232
