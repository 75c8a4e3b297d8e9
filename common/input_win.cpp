// common::InputSource on Windows. Neither an anonymous pipe nor a console
// handle can be waited on for "readable", so a pump thread of its own makes
// the blocking reads and hands each chunk over under a lock; an event tells
// the reader that a chunk (or the end) is there. Stopping cancels the pump's
// read in progress.
#include <windows.h>
#include <io.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "common/InputSource.h"
#include "common/System.h"

namespace common {

struct InputSource::Platform {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE ready = nullptr;  // manual reset: set while chunk or end is there

    std::mutex lock;
    std::condition_variable taken;  // the reader took the chunk
    std::string chunk;
    bool ended = false;
    std::string failure;
    bool stopping = false;
    std::thread pump;
    HANDLE self = nullptr;  // the pump's own thread, for cancelling its read

    void run() {
        {
            std::lock_guard<std::mutex> guard(lock);
            ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0, FALSE,
                              DUPLICATE_SAME_ACCESS);
            if (stopping)
                return;
        }
        char buffer[4096];
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock);
                taken.wait(guard, [&] { return stopping || chunk.empty(); });
                if (stopping)
                    return;
            }
            DWORD count = 0;
            const BOOL ok = ::ReadFile(input, buffer, sizeof buffer, &count, nullptr);
            const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
            std::lock_guard<std::mutex> guard(lock);
            if (stopping)
                return;
            if (ok && count > 0) {
                chunk.assign(buffer, count);
            } else if (ok || error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                ended = true;  // a console's Ctrl-Z or the writer gone
            } else {
                failure = systemErrorText(static_cast<int>(error));
                ended = true;
            }
            ::SetEvent(ready);
            if (ended)
                return;
        }
    }
};

InputSource::InputSource(int fd) : fd_(fd), platform_(std::make_unique<Platform>()) {
    platform_->input = fd == 0 ? ::GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    platform_->ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (platform_->ready == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "Unable to create an input event");
}

InputSource::~InputSource() {
    Platform* p = platform_.get();
    if (p->pump.joinable()) {
        {
            std::lock_guard<std::mutex> guard(p->lock);
            p->stopping = true;
        }
        p->taken.notify_all();
        // The pump may sit in ReadFile or be about to enter it: cancel until
        // it has gone, each time waiting a little for it to notice. A pump
        // that never started its body sees the stop flag first.
        bool gone = true;
        for (int attempt = 0; attempt < 200; ++attempt) {
            HANDLE self = nullptr;
            {
                std::lock_guard<std::mutex> guard(p->lock);
                self = p->self;
            }
            if (self == nullptr)
                break;
            ::CancelSynchronousIo(self);
            gone = ::WaitForSingleObject(self, 10) == WAIT_OBJECT_0;
            if (gone)
                break;
        }
        if (gone) {
            p->pump.join();
        } else {
            // A read that cannot be cancelled: the pump keeps its state and
            // ends with the process.
            p->pump.detach();
            platform_.release();
            return;
        }
    }
    if (p->self != nullptr)
        ::CloseHandle(p->self);
    ::CloseHandle(p->ready);
}

int InputSource::read(char* buffer, std::size_t size, Wake& wake) {
    Platform& p = *platform_;
    if (p.input == INVALID_HANDLE_VALUE || p.input == nullptr) {
        failure_ = "no standard input";
        return kFailed;
    }
    if (!p.pump.joinable())
        p.pump = std::thread([&p] { p.run(); });
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(p.lock);
            if (!p.chunk.empty()) {
                const std::size_t count = std::min(size, p.chunk.size());
                std::memcpy(buffer, p.chunk.data(), count);
                p.chunk.erase(0, count);
                if (p.chunk.empty() && !p.ended)
                    ::ResetEvent(p.ready);
                if (p.chunk.empty())
                    p.taken.notify_all();
                return static_cast<int>(count);
            }
            if (p.ended) {
                failure_ = p.failure;
                return failure_.empty() ? kEnded : kFailed;
            }
        }
        switch (waitReadableOrWoken(reinterpret_cast<NativeHandle>(p.ready), wake, -1)) {
        case Ready::kWoken:
            return kWoken;
        case Ready::kFailed:
            failure_ = "the wait for input failed";
            return kFailed;
        case Ready::kReadable:
        case Ready::kTimedOut:
            break;
        }
    }
}

}  // namespace common
