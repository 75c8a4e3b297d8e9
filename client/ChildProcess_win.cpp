// ChildProcess on Windows: CreateProcess with the standard streams on named
// pipes whose ends here are overlapped, so that every read and write waits
// with a bound and the waits can take several pipes at once; the child in a
// job object that ends it when this process ends, however it ends.
#include "client/ChildProcess.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstring>
#include <vector>

#include "client/waitable_win.h"
#include "common/System.h"

namespace client {

namespace {

// The numbers that stand for the pipes here: a pipe is open while its
// number is not -1 (Windows has no descriptors for a poll loop).
constexpr int kInputToken = 0;
constexpr int kOutputToken = 1;
constexpr int kErrorToken = 2;

constexpr int kKilledCode = 128 + 9;  // as a SIGKILL ends a child on Linux
constexpr DWORD kPipeBuffer = 65536;
// A child that writes as fast as it is read must not hold a poll loop in
// one read step: one takes a mebibyte at most.
constexpr int kReadRounds = 16;

std::string lastError() { return common::systemErrorText(static_cast<int>(::GetLastError())); }

DWORD millisLeft(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return INFINITE;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<DWORD>(left);
}

void closeHandle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    handle = nullptr;
}

// A handle that is closed unless released: the set-up's pipe ends.
struct Handle {
    HANDLE handle = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { closeHandle(handle); }
    HANDLE release() {
        const HANDLE h = handle;
        handle = nullptr;
        return h;
    }
};

// One argument as the C runtime's parser reads it back: quoted when it has
// blanks or quotes, backslashes doubled only before a quote.
std::string quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

// The child's environment block: this process's, with the options applied
// (names compare without case, as Windows has them), sorted, NUL-ended.
std::vector<char> environmentFor(const ChildOptions& options) {
    std::map<std::string, std::string, NoCase> merged;
    if (char* block = ::GetEnvironmentStringsA()) {
        for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
            const std::string text = entry;
            // Entries such as "=C:=C:\\dir" keep the drives' folders.
            const auto eq = text.find('=', 1);
            if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
        }
        ::FreeEnvironmentStringsA(block);
    }
    for (const auto& [key, value] : options.env) merged[key] = value;
    for (const std::string& key : options.unsetEnv) merged.erase(key);
    std::vector<char> block;
    for (const auto& [key, value] : merged) {
        const std::string entry = key + "=" + value;
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

}  // namespace

// One pipe's end here, with its read or write under way.
struct ChildPipe {
    HANDLE handle = nullptr;
    OVERLAPPED overlapped{};
    bool pending = false;       // an operation has been started and not yet taken
    std::vector<char> buffer;   // what a read fills or a write sends

    ChildPipe() = default;
    ChildPipe(const ChildPipe&) = delete;
    ChildPipe& operator=(const ChildPipe&) = delete;
    ~ChildPipe() { close(); }
    // Ends what is under way and closes the end; the buffer is the
    // system's until the operation has ended, so this waits for that.
    void close() {
        if (pending) {
            ::CancelIoEx(handle, &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(handle, &overlapped, &ignored, TRUE);
            pending = false;
        }
        closeHandle(handle);
        closeHandle(overlapped.hEvent);
        overlapped = OVERLAPPED{};
    }
};

struct ChildProcess::Native {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    ChildPipe in, out, err;
    ~Native() {
        closeHandle(process);
        // Closing the job ends the child if it is still there.
        closeHandle(job);
    }
};

namespace {

// A named pipe: its end here (overlapped) and the child's end (inheritable).
void makePipe(ChildPipe& here, Handle& child, bool childReads, const std::string& program) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "\\\\.\\pipe\\varno-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(::GetTickCount64());
    here.handle = ::CreateNamedPipeA(name.c_str(),
                                     (childReads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED |
                                         FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kPipeBuffer, kPipeBuffer, 0,
                                     nullptr);
    if (here.handle == INVALID_HANDLE_VALUE) {
        here.handle = nullptr;
        throw ChildError("cannot start " + program + ": no pipe: " + lastError());
    }
    here.overlapped.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (here.overlapped.hEvent == nullptr) throw ChildError("cannot start " + program + ": no event: " + lastError());
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    child.handle = ::CreateFileA(name.c_str(), childReads ? GENERIC_READ : GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (child.handle == INVALID_HANDLE_VALUE) {
        child.handle = nullptr;
        throw ChildError("cannot start " + program + ": no pipe: " + lastError());
    }
}

HANDLE nullDevice(bool forReading, const std::string& program) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE h = ::CreateFileA("NUL", forReading ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw ChildError("cannot start " + program + ": no null device: " + lastError());
    return h;
}

// This process's own stream, made inheritable for the child.
HANDLE inherited(DWORD which, const std::string& program) {
    HANDLE own = ::GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        throw ChildError("cannot start " + program + ": cannot pass on a stream: " + lastError());
    return copy;
}

// Starts a read into the pipe's buffer unless one is under way or done.
// False when the child's end has closed.
bool startRead(ChildPipe& pipe) {
    if (pipe.pending) return true;
    pipe.buffer.resize(kPipeBuffer);
    ::ResetEvent(pipe.overlapped.hEvent);
    if (::ReadFile(pipe.handle, pipe.buffer.data(), kPipeBuffer, nullptr, &pipe.overlapped) ||
        ::GetLastError() == ERROR_IO_PENDING) {
        pipe.pending = true;
        return true;
    }
    return false;
}

ChildProcess::Read readInto(ChildPipe& pipe, int& token, std::string* into) {
    if (token < 0) return ChildProcess::Read::Empty;
    bool got = false;
    for (int round = 0; round < kReadRounds; ++round) {
        if (!startRead(pipe)) {
            token = -1;
            pipe.close();
            return got ? ChildProcess::Read::Data : ChildProcess::Read::Ended;
        }
        DWORD n = 0;
        if (!::GetOverlappedResult(pipe.handle, &pipe.overlapped, &n, FALSE)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_IO_INCOMPLETE) return got ? ChildProcess::Read::Data : ChildProcess::Read::Empty;
            // The child's end closed (or the pipe failed for good).
            pipe.pending = false;
            token = -1;
            pipe.close();
            return got ? ChildProcess::Read::Data : ChildProcess::Read::Ended;
        }
        pipe.pending = false;
        if (into) into->append(pipe.buffer.data(), n);
        got = true;
    }
    return ChildProcess::Read::Data;
}

// The pipe has something to take: data, or its end.
bool readable(ChildPipe& pipe) {
    return pipe.pending && ::WaitForSingleObject(pipe.overlapped.hEvent, 0) == WAIT_OBJECT_0;
}

}  // namespace

ChildProcess::ChildProcess(ChildOptions options) : options_(std::move(options)), native_(std::make_unique<Native>()) {
    const std::string& program = options_.program;
    if (program.empty()) throw ChildError("cannot start a program without a name");
    if (options_.in == ChildStream::ToOutput || options_.in == ChildStream::ToError ||
        options_.out == ChildStream::ToOutput || options_.err == ChildStream::ToError ||
        (options_.out == ChildStream::ToError && options_.err == ChildStream::ToOutput))
        throw ChildError("cannot start " + program + ": a stream sent where it cannot go");

    std::string commandLine = quoted(program);
    for (const std::string& arg : options_.args) commandLine += " " + quoted(arg);
    std::vector<char> environment = environmentFor(options_);

    // The child's three streams, each an inheritable handle.
    Handle childIn, childOut, childErr;
    auto route = [&](ChildStream how, ChildPipe& pipe, Handle& child, bool childReads, DWORD own) {
        switch (how) {
        case ChildStream::Pipe:
            makePipe(pipe, child, childReads, program);
            break;
        case ChildStream::Null:
            child.handle = nullDevice(childReads, program);
            break;
        case ChildStream::Inherit:
            child.handle = inherited(own, program);
            break;
        case ChildStream::ToOutput:
        case ChildStream::ToError:
            break;  // set below, once the other stream is
        }
    };
    route(options_.in, native_->in, childIn, true, STD_INPUT_HANDLE);
    route(options_.out, native_->out, childOut, false, STD_OUTPUT_HANDLE);
    route(options_.err, native_->err, childErr, false, STD_ERROR_HANDLE);
    auto sameAs = [&](Handle& target, const Handle& source) {
        if (source.handle == nullptr) return;
        if (!::DuplicateHandle(::GetCurrentProcess(), source.handle, ::GetCurrentProcess(), &target.handle, 0, TRUE,
                               DUPLICATE_SAME_ACCESS))
            throw ChildError("cannot start " + program + ": cannot pass on a stream: " + lastError());
    };
    if (options_.err == ChildStream::ToOutput) sameAs(childErr, childOut);
    if (options_.out == ChildStream::ToError) sameAs(childOut, childErr);

    // The job ends the child with this process: the driver must not outlive
    // its host holding the serial ports.
    native_->job = ::CreateJobObjectA(nullptr, nullptr);
    if (native_->job == nullptr) throw ChildError("cannot start " + program + ": no job object: " + lastError());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(native_->job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        throw ChildError("cannot start " + program + ": no job object: " + lastError());

    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childIn.handle;
    startup.StartupInfo.hStdOutput = childOut.handle;
    startup.StartupInfo.hStdError = childErr.handle;
    // The child inherits its three streams and nothing else of this process
    // (another child's pipe ends, for one), where the system allows a list.
    std::vector<HANDLE> handles;
    for (HANDLE h : {childIn.handle, childOut.handle, childErr.handle})
        if (h != nullptr && std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
    std::vector<char> attributeSpace;
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (options_.ownProcessGroup) flags |= CREATE_NEW_PROCESS_GROUP;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (!handles.empty() && size > 0) {
        attributeSpace.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeSpace.data());
        if (::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                            handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
                startup.lpAttributeList = list;
                flags |= EXTENDED_STARTUPINFO_PRESENT;
            } else {
                ::DeleteProcThreadAttributeList(list);
            }
        }
    }

    PROCESS_INFORMATION info{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const BOOL started =
        ::CreateProcessA(options_.searchPath ? nullptr : program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                         environment.data(), nullptr, &startup.StartupInfo, &info);
    const std::string why = started ? std::string() : lastError();
    if (startup.lpAttributeList != nullptr) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
    if (!started) throw ChildError("cannot start " + program + ": " + why);
    native_->process = info.hProcess;
    pid_ = static_cast<int>(info.dwProcessId);
    if (!::AssignProcessToJobObject(native_->job, info.hProcess)) {
        const std::string failure = lastError();
        ::TerminateProcess(info.hProcess, kKilledCode);
        ::CloseHandle(info.hThread);
        kill();
        throw ChildError("cannot start " + program + ": cannot tie it to this program: " + failure);
    }
    ::ResumeThread(info.hThread);
    ::CloseHandle(info.hThread);
    if (native_->in.handle != nullptr) in_ = kInputToken;
    if (native_->out.handle != nullptr) out_ = kOutputToken;
    if (native_->err.handle != nullptr) err_ = kErrorToken;
    // The child's ends close with the Handle objects: an end of file then
    // comes when the child closes its own.
}

ChildProcess::~ChildProcess() {
    kill();
    closeAll();
}

void ChildProcess::closeAll() {
    closeInput();
    if (native_) {
        native_->out.close();
        native_->err.close();
    }
    out_ = err_ = exitFd_ = -1;
}

std::size_t ChildProcess::writeSome(const char* data, std::size_t size) {
    if (in_ < 0) throw ChildError("cannot write to " + options_.program + ": its input is closed");
    if (size == 0) return 0;
    ChildPipe& pipe = native_->in;
    if (pipe.pending) {
        DWORD n = 0;
        if (!::GetOverlappedResult(pipe.handle, &pipe.overlapped, &n, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) return 0;
            pipe.pending = false;
            throw ChildError("cannot write to " + options_.program + ": " + lastError());
        }
        pipe.pending = false;
    }
    // The bytes go out from a buffer of their own, so they count as taken
    // once the write has started; the next write waits for it to end.
    const std::size_t taken = std::min<std::size_t>(size, kPipeBuffer);
    pipe.buffer.assign(data, data + taken);
    ::ResetEvent(pipe.overlapped.hEvent);
    if (!::WriteFile(pipe.handle, pipe.buffer.data(), static_cast<DWORD>(taken), nullptr, &pipe.overlapped) &&
        ::GetLastError() != ERROR_IO_PENDING)
        throw ChildError("cannot write to " + options_.program + ": " + lastError());
    pipe.pending = true;
    return taken;
}

bool ChildProcess::writeAll(const std::string& bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        done += writeSome(bytes.data() + done, bytes.size() - done);
        if (done == bytes.size()) break;
        // A wait is cut into pieces of at most 1,000 s: only the deadline ends it.
        while (::WaitForSingleObject(native_->in.overlapped.hEvent, millisLeft(deadline)) == WAIT_TIMEOUT)
            if (Clock::now() >= deadline) return false;
    }
    return true;
}

void ChildProcess::closeInput() {
    if (!native_) return;
    ChildPipe& pipe = native_->in;
    // What was taken goes out before the end of file, as it would through a
    // pipe's buffer; a child that reads no more lets it go after a while.
    if (pipe.pending && ::WaitForSingleObject(pipe.overlapped.hEvent, 2000) == WAIT_OBJECT_0) pipe.pending = false;
    in_ = -1;
    pipe.close();
}

ChildProcess::Read ChildProcess::readOutput(std::string& into) { return readInto(native_->out, out_, &into); }

ChildProcess::Read ChildProcess::readError(std::string& into) { return readInto(native_->err, err_, &into); }

ChildProcess::Ready ChildProcess::waitReadable(Clock::time_point deadline, int extraFd) {
    Ready ready;
    HANDLE events[3];
    DWORD n = 0;
    // A pipe whose read cannot start has ended: that is something to read.
    const bool outOpen = out_ >= 0, errOpen = err_ >= 0;
    const bool outEnded = outOpen && !startRead(native_->out);
    const bool errEnded = errOpen && !startRead(native_->err);
    if (outOpen && !outEnded) events[n++] = native_->out.overlapped.hEvent;
    if (errOpen && !errEnded) events[n++] = native_->err.overlapped.hEvent;
    const HANDLE extra = extraFd >= 0 ? waitableHandle(extraFd) : nullptr;
    if (extra != nullptr) events[n++] = extra;
    if (outEnded || errEnded) {
        ready.output = outEnded;
        ready.error = errEnded;
        return ready;
    }
    if (n == 0) return ready;
    DWORD result = WAIT_TIMEOUT;
    // A wait is cut into pieces of at most 1,000 s: only the deadline ends it.
    do {
        result = ::WaitForMultipleObjects(n, events, FALSE, millisLeft(deadline));
    } while (result == WAIT_TIMEOUT && Clock::now() < deadline);
    if (result == WAIT_FAILED) throw ChildError("cannot wait for " + options_.program + ": " + lastError());
    ready.output = outOpen && readable(native_->out);
    ready.error = errOpen && readable(native_->err);
    ready.extra = extra != nullptr && ::WaitForSingleObject(extra, 0) == WAIT_OBJECT_0;
    return ready;
}

void ChildProcess::signal(int number) {
    if (pid_ <= 0 || exit_) return;
    // A child of its own process group can be asked to stop as a console
    // asks (Ctrl-Break); any other signal ends it the hard way.
    if (number == SIGINT && options_.ownProcessGroup &&
        ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(pid_)))
        return;
    ::TerminateProcess(native_->process, static_cast<UINT>(128 + number));
}

std::optional<int> ChildProcess::tryWait() {
    if (exit_ || pid_ <= 0) return exit_;
    if (::WaitForSingleObject(native_->process, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!::GetExitCodeProcess(native_->process, &code)) {
        exit_ = kKilledCode;
        throw ChildError("cannot learn how " + options_.program + " ended: " + lastError());
    }
    exit_ = static_cast<int>(code);
    return exit_;
}

std::optional<int> ChildProcess::waitExit(Clock::time_point deadline, std::string* out, std::string* err) {
    for (;;) {
        if (tryWait()) return exit_;
        const DWORD left = millisLeft(deadline);
        if (left == 0) return std::nullopt;
        // Its output is read meanwhile, so that it never stays blocked on a
        // full pipe.
        HANDLE events[3];
        DWORD n = 0;
        events[n++] = native_->process;
        if (out_ >= 0 && startRead(native_->out)) events[n++] = native_->out.overlapped.hEvent;
        if (err_ >= 0 && startRead(native_->err)) events[n++] = native_->err.overlapped.hEvent;
        if (::WaitForMultipleObjects(n, events, FALSE, left) == WAIT_FAILED)
            throw ChildError("cannot wait for " + options_.program + ": " + lastError());
        readInto(native_->out, out_, out);
        readInto(native_->err, err_, err);
    }
}

int ChildProcess::kill() {
    if (pid_ <= 0 || !native_ || native_->process == nullptr) return exit_.value_or(kKilledCode);
    try {
        if (tryWait()) return *exit_;
    } catch (const ChildError&) {
        return *exit_;
    }
    // The job goes with it: helpers the child started itself must not
    // outlive it holding a port or a pipe.
    if (native_->job != nullptr) ::TerminateJobObject(native_->job, kKilledCode);
    ::TerminateProcess(native_->process, kKilledCode);
    ::WaitForSingleObject(native_->process, INFINITE);
    DWORD code = kKilledCode;
    ::GetExitCodeProcess(native_->process, &code);
    exit_ = static_cast<int>(code);
    return *exit_;
}

}  // namespace client
