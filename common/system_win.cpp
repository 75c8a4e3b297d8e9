// common's process-wide services on Windows.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <string>
#include <system_error>
#include <vector>

#include "common/System.h"

namespace common {

namespace {

// Asks for the size first, then converts into a string of exactly that size. With an explicit
// length no terminator is counted or written. A failed size query gives an empty string.
std::string narrow(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring widen(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

}  // namespace

// Acts on the calling thread only, since the pseudo-handle names whichever thread runs this; why
// is written only on refusal.
bool raiseCurrentThreadPriority(std::string& why) {
    if (::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL))
        return true;
    why = "time-critical priority refused (" + std::system_category().message(static_cast<int>(::GetLastError())) + ")";
    return false;
}

std::string executablePath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A truncated path is reported as the full buffer size, so only a smaller length is a
        // whole path. The buffer doubles from 260 characters up to 33280; a path that does not fit
        // there gives the empty string.
        if (length < path.size())
            return narrow(path.data(), static_cast<int>(length));
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

bool localTime(std::time_t moment, std::tm& local) {
    return localtime_s(&local, &moment) == 0;
}

std::string systemErrorText(int code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree below. Inserts are ignored because no arguments are supplied for placeholders such
    // as %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    std::string result = length > 0 ? narrow(text, static_cast<int>(length)) : std::string();
    if (text != nullptr)
        ::LocalFree(text);
    // Stripping the ending lets the message stand inside a longer sentence: "Access is
    // denied.\r\n" becomes "Access is denied".
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' || result.back() == '.'))
        result.pop_back();
    if (result.empty())
        result = "system error " + std::to_string(code);
    return result;
}

std::string systemDeviceRoot() {
    return {};
}

void ignoreBrokenPipe() {}

// Text mode would turn each written \n into \r\n and take Ctrl-Z in the input as its end.
void useBinaryStandardStreams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool folderWritable(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesW(widen(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace common
