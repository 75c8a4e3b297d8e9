#include "link/TCU_Thread.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/Env.h"
#include "common/ErrorLine.h"
#include "common/System.h"
#include "port/PortList.h"
#include "jobs/ConsoleLines.h"
#include "jobs/FixedTexts.h"
#include "jobs/Payloads.h"

namespace tcu {

namespace {

constexpr unsigned char kAck = 0x06;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kBreak = 0x03;
constexpr int kReadChunk = 256;
constexpr auto kRetryPause = std::chrono::milliseconds(1000);
constexpr auto kSettlePause = std::chrono::milliseconds(100);
constexpr std::size_t kErrorTextLimit = 79;  // the text of an 80-byte buffer

// The system's text of a failed read ("Input/output error"), as an 80-byte
// buffer would hold it.
std::string errorText(const RS232::IoResult& failure) {
    std::string text = failure.reason;
    if (text.size() > kErrorTextLimit)
        text.resize(kErrorTextLimit);
    return text;
}

// Control and non-ASCII bytes travel in lines as \&NNN; (decimal).
std::string escaped(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\&%03u;", static_cast<unsigned>(byte));
    return text;
}

bool printable(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

// Failures that mean the device itself has gone (unplugged, hung up; EIO,
// ENXIO, ENODEV on Linux), not a passing fault of the line.
bool meansGone(const RS232::IoResult& failure) {
    return failure.error == RS232::SerialError::kHungUp || failure.error == RS232::SerialError::kNoDevice;
}

}  // namespace

TCU_Thread::TCU_Thread(int number, EventSink post)
    : post_(std::move(post)),
      number_(number),
      ackTimeoutMs_(5000 / common::timeoutDivisor()),
      settlePause_(kSettlePause / common::timeoutDivisor()),
      runner_(*this) {
    timer_.setSingleShot(true);
    installHooks();
    if (number_ < 0)
        return;
    worker_ = std::make_unique<jobs::ChannelWorker>(
        runner_,
        [this](const jsonx::json& command, const std::string& text) {
            this->post(jobs::kException, jobs::exceptionPayload(number_, text, command.find("id").toText()));
        },
        [this] { return exchange_.load(); }, [this] { raisePriority(); });
    thread_ = std::thread([this] {
        raisePriority();
        linkLoop();
    });
}

TCU_Thread::~TCU_Thread() {
    stopAndClosePort(true);
    if (thread_.joinable())
        thread_.join();
    try {
        timer_.stop();
    } catch (const std::exception& e) {
        common::ErrorLine() << "TCU_Thread: " << e.what() << std::endl;
    }
}

// A link thread that waits behind ordinary threads answers late, and so does
// the worker that runs the channel's dialogue: each raises itself. Real-time
// scheduling needs a privilege that ordinary users lack, so without it the
// channel still works, only at normal priority.
void TCU_Thread::raisePriority() {
    std::string why;
    if (common::raiseCurrentThreadPriority(why))
        return;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        common::ErrorLine() << "Link threads run at normal priority: " << why << std::endl;
}

void TCU_Thread::installHooks() {
    jobs::RunnerHooks hooks;
    hooks.started = [this](jobs::JobOwner&) { ++exchange_; };
    hooks.response = [this](jobs::JobOwner&) {
        jsonx::json& result = runner_.response();
        std::string& id = result.member("id").asText();
        if (id.empty()) {
            const std::string commandId = runner_.command().find("id").toText();
            if (!commandId.empty())
                result.member("id") = commandId;
        }
        post(jobs::kJobResponse, result);
    };
    hooks.error = [this](jobs::JobOwner&, const std::string& text) {
        jsonx::json payload = jobs::exceptionPayload(number_, text, runner_.id());
        // A job that fails because the port never opened says why it did not.
        const std::string reason = openFailure();
        if (!attached_ && !reason.empty())
            payload.member("reason") = reason;
        post(jobs::kException, payload);
    };
    hooks.progress = [this](jobs::JobOwner&, int value) {
        post(jobs::kProgress, jobs::progressPayload(number_, value, runner_.id()));
    };
    hooks.send = [this](jobs::JobOwner&, const std::string& text) {
        // The default channel has no link, but a job started on it must
        // still end and report like on any channel: its sends fail at once,
        // so nothing waits for a TCU that is not there.
        if (number_ < 0) {
            runner_.fail(jobs::kNotAttached);
            return false;
        }
        if (write(text))
            return true;
        post(jobs::kMonitor, jobs::monitorPayload(number_, "Write failed"));
        // An unacknowledged "?" is only traced: the job still waits for the
        // ":" prompt (which a TCU may send without the ACK) and otherwise
        // ends by its own time-out, so the command gets one answer. A text
        // that never fully left ends the job, so it cannot report success
        // (write has ended it already when the channel was not attached).
        if (text != "?")
            runner_.fail("Write failed");
        return false;
    };
    hooks.startTimer = [this](jobs::JobOwner&, int milliseconds) {
        jsonx::json payload;
        payload.member("data") = static_cast<std::int64_t>(milliseconds);
        payload.member("timer") = runner_.armedTimer();
        post(jobs::kStartTimer, payload);
    };
    hooks.stopTimer = [this](jobs::JobOwner&) { post(jobs::kStopTimer, jsonx::nullValue()); };
    runner_.setHooks(std::move(hooks));
}

void TCU_Thread::post(jobs::EventKind kind, jsonx::json payload, bool secondary) {
    if (!post_) {
        common::ErrorLine() << "TCU_Thread: no event sink for event kind " << kind << std::endl;
        return;
    }
    Event event;
    event.kind = kind;
    event.channel = this;
    event.payload = std::move(payload);
    event.secondary = secondary;
    post_(std::move(event));
}

void TCU_Thread::postEvent(jobs::EventKind kind, const jsonx::json& payload) {
    post(kind, payload);
}

void TCU_Thread::monitor(const char* tag, const std::string& text) {
    post(jobs::kMonitor, jobs::monitorPayload(number_, std::string(tag) + "[" + std::to_string(number_) + "]: " + text));
}

std::uint64_t TCU_Thread::attachment() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return attachCount_;
}

std::string TCU_Thread::portName() const {
    return portName_;
}

std::string TCU_Thread::portDescription() const {
    return portDescription_;
}

std::string TCU_Thread::openFailure() const {
    std::lock_guard<std::mutex> lock(openFailureLock_);
    return openFailure_;
}

void TCU_Thread::setOpenFailure(std::string reason) {
    std::lock_guard<std::mutex> lock(openFailureLock_);
    openFailure_ = std::move(reason);
}

bool TCU_Thread::open(const std::string& portName) {
    return attach(portName, nullptr);
}

bool TCU_Thread::open(const RS232::Serial& listed) {
    return attach(listed.name(), &listed);
}

bool TCU_Thread::attach(const std::string& portName, const RS232::Serial* listed) {
    if (number_ < 0)
        return false;
    try {
        if (attached_)
            throw std::runtime_error("COM port already attached");
        close();
        portName_ = portName;
        portDescription_.clear();
        setOpenFailure({});
        // A port just listed is taken as listed; a bare name is looked up.
        RS232::Serial found = listed != nullptr
                                  ? RS232::Serial(listed->name(), listed->description(), listed->serialNumber())
                                  : RS232::findPort(portName);
        portDescription_ = found.description();
        promptWait_ = false;
        {
            std::lock_guard<std::mutex> lock(portLock_);
            port_ = std::move(found);
            port_.setBaudRate(115200);
            port_.setByteSize(8);
            port_.setParity(RS232::Serial::kNoParity);
            port_.setStopBits(RS232::Serial::kOneStopBit);
            port_.open();
        }
        monitor("EV", "Open COM port " + port_.name());
        {
            // A carriage return wakes the console; the pause lets its answer
            // come before the channel is in use.
            std::lock_guard<std::mutex> lock(portLock_);
            const unsigned char cr = kCarriageReturn;
            port_.flush();
            port_.write(&cr, 1);
            port_.flush();
        }
        std::this_thread::sleep_for(settlePause_);
        // A new attachment reports its own first read failure and loss.
        readError_ = false;
        gone_ = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            attached_ = true;
            ++attachCount_;
        }
        stateChanged_.notify_all();
        slowPacedAcks_ = true;
        return true;
    } catch (const RS232::OpenError& e) {
        setOpenFailure(e.reason());
        monitor("ER", e.what());
    } catch (const std::exception& e) {
        monitor("ER", e.what());
    } catch (...) {
        monitor("ER", "...");
    }
    close();
    return false;
}

void TCU_Thread::reportSharedPort(const std::string& portName, const std::string& holders) {
    monitor("EV", "Port " + portName + " is also open, without a lock, in " + holders);
}

void TCU_Thread::close() {
    if (number_ < 0)
        return;
    attached_ = false;
    // Out of its wait on the port before the port goes: a descriptor closed
    // under a waiting thread would not wake it.
    wakeLink();
    slowPacedAcks_ = true;
    timer_.stop();
    std::string name;
    {
        std::lock_guard<std::mutex> lock(portLock_);
        if (!port_.isOpen())
            return;
        name = port_.name();
    }
    monitor("EV", "Close COM port " + name);
    {
        std::lock_guard<std::mutex> lock(portLock_);
        port_.close();
    }
    // Lets the device driver release the port before anyone opens it again.
    std::this_thread::sleep_for(settlePause_);
}

bool TCU_Thread::write(const std::string& text) {
    if (number_ < 0)
        return false;
    if (!attached_) {
        runner_.fail(jobs::kNotAttached);
        return false;
    }
    const std::string trace = "[" + text + "]";
    const bool prompt = text == "?";
    promptWait_ = prompt;
    // An acknowledgement that came before this "?" answers an earlier one.
    // Shut-down releases the semaphore after it clears running_, so looking
    // at running_ after the drain never misses that release.
    if (prompt) {
        ack_.drain();
        if (!running_) {
            monitor("TX", trace);
            return false;
        }
    }
    // Any other text goes out with its carriage return in one write, so that
    // the line leaves as one piece; only "?" has the ACK wait in between.
    const std::string bytes = prompt ? text : text + static_cast<char>(kCarriageReturn);
    const int size = static_cast<int>(bytes.size());
    {
        std::lock_guard<std::mutex> lock(portLock_);
        // What the TCU sent before this text does not answer it: the count
        // moves on under the port's lock, so every read is stamped either
        // before the text went out or after.
        ++exchange_;
        RS232::IoResult written;
        try {
            written = port_.write(bytes.data(), size);
        } catch (...) {
            monitor("TX", trace);
            throw;
        }
        // Traced once the bytes are on their way, so that telling the main
        // loop is not in the TCU's path; still under the port's lock, so
        // that the trace comes before that of any answer, which is read
        // under the lock after it.
        monitor("TX", trace);
        if (written.count != size) {
            if (meansGone(written))
                deviceGone(errorText(written));
            return false;
        }
        port_.flush();
    }
    if (!prompt)
        return running_;
    // The TCU acknowledges "?" with its ACK byte before the ":" prompt, so the
    // wait ends at once when the link thread has already taken the prompt.
    if (!ack_.acquireUntil(std::chrono::steady_clock::now() + ackTimeout()))
        return false;
    if (!running_)
        return false;  // shut down while waiting
    std::lock_guard<std::mutex> lock(portLock_);
    const unsigned char cr = kCarriageReturn;
    const RS232::IoResult written = port_.write(&cr, 1);
    if (written.count != 1) {
        if (meansGone(written))
            deviceGone(errorText(written));
        return false;
    }
    port_.flush();
    return true;
}

void TCU_Thread::writeBreak() {
    std::lock_guard<std::mutex> lock(portLock_);
    if (number_ < 0 || !attached_ || !port_.isOpen())
        throw std::runtime_error(jobs::kNotAttached);
    ++exchange_;
    const unsigned char byte = kBreak;
    port_.write(&byte, 1);
}

void TCU_Thread::shutdown() {
    if (number_ < 0)
        return;
    stopAndClosePort(false);
    if (attached_)
        close();
}

void TCU_Thread::stopAndClosePort(bool settleBeforeFlush) {
    running_ = false;
    wakeLink();
    ack_.release();  // a write waiting for an acknowledgement gives up
    if (worker_)
        worker_->stop();
    if (number_ < 0)
        return;
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(portLock_);
        open = port_.isOpen();
        if (open && !settleBeforeFlush)
            port_.flush();
    }
    if (open && settleBeforeFlush) {
        std::this_thread::sleep_for(settlePause_);
        std::lock_guard<std::mutex> lock(portLock_);
        if (port_.isOpen())
            port_.flush();
    }
    if (open) {
        std::this_thread::sleep_for(settlePause_);
        std::lock_guard<std::mutex> lock(portLock_);
        port_.close();
    }
}

void TCU_Thread::startTimer(std::int64_t intervalMs, std::function<void()> callback, bool singleShot) {
    timer_.start(intervalMs, std::move(callback), singleShot);
}

void TCU_Thread::stopTimer() {
    timer_.stop();
}

void TCU_Thread::wakeLink() {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
    }
    stateChanged_.notify_all();
    portWake_.signal();
}

void TCU_Thread::pause(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(stateMutex_);
    const std::uint64_t seen = attachCount_;
    stateChanged_.wait_for(lock, bound, [&] { return !running_ || attachCount_ != seen; });
}

void TCU_Thread::linkLoop() {
    line_.clear();
    unsigned char buffer[kReadChunk];
    while (running_) {
        if (!attached_ || gone_) {
            // Every change of running_ and attached_ notifies, so no bound
            // is needed; a gone device waits for the next attachment.
            std::unique_lock<std::mutex> lock(stateMutex_);
            const std::uint64_t seen = attachCount_;
            stateChanged_.wait(lock, [&] { return !running_ || (attached_ && (!gone_ || attachCount_ != seen)); });
            continue;
        }
        try {
            const RS232::IoResult result = readChunk(buffer, kReadChunk, chunkExchange_);
            if (!result.ok()) {
                readFailed(result);
            } else if (result.count > 0) {
                readError_ = false;
                // A close while the chunk is handled drops the rest, as it
                // drops what the port still held.
                for (int i = 0; i < result.count && running_ && attached_; ++i)
                    handleByte(buffer[i]);
            }
        } catch (const std::exception& e) {
            linkFault(e.what());
        } catch (...) {
            linkFault(jobs::kUnidentifiedFailure);
        }
    }
}

// What the port holds, up to size bytes: the count read, 0 when the channel
// stopped or was detached meanwhile, or the failure. The thread waits
// on the port and the wake together, without a bound: while nothing comes
// and nothing changes it does not run at all.
RS232::IoResult TCU_Thread::readChunk(unsigned char* buffer, int size, std::uint64_t& exchange) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(portLock_);
            if (!running_ || !attached_ || gone_ || !port_.isOpen())
                return {};
        }
        // Waiting needs no lock: it only watches the descriptor, and the
        // read is made under the lock after the state is looked at again.
        const int ready = port_.waitReadable(-1, portWake_);
        if (ready == RS232::Serial::kTimedOut || ready == RS232::Serial::kWoken)
            continue;
        std::lock_guard<std::mutex> lock(portLock_);
        if (!running_ || !attached_ || !port_.isOpen())
            return {};
        if (ready == RS232::Serial::kFailed) {
            // A read names what the system found wrong with the port.
            RS232::IoResult result = port_.read(buffer, size);
            exchange = exchange_.load();
            if (!result.ok() || result.count > 0)
                return result;
            RS232::IoResult failure;
            failure.error = RS232::SerialError::kFailed;
            failure.reason = "Waiting on the port failed";
            return failure;
        }
        RS232::IoResult result = port_.read(buffer, size);
        exchange = exchange_.load();
        if (!result.ok() || result.count != 0)
            return result;
    }
}

void TCU_Thread::readFailed(const RS232::IoResult& error) {
    if (readFailureObserver_)
        readFailureObserver_(error.error);
    if (meansGone(error)) {
        line_.clear();
        deviceGone(errorText(error));
        return;
    }
    if (!readError_.exchange(true)) {
        const std::string text = errorText(error);
        monitor("ER", text);
        post(jobs::kException, jobs::exceptionPayload(number_, text, std::string()), true);
        worker_->failure(text);
    }
    line_.clear();
    skipping_ = false;
    pause(kRetryPause);
}

void TCU_Thread::deviceGone(const std::string& reason) {
    if (gone_.exchange(true))
        return;
    monitor("ER", reason);
    jsonx::json payload;
    payload.member("reason") = reason;
    payload.member("attachment") = attachment();
    post(jobs::kChannelLost, payload);
    // The running job ends with the reason. Its failure reaches the main
    // loop after the loss, so it is not taken for a failed initialisation
    // to be retried. The queue is held first, so that no command behind the
    // job starts on the gone port (the main loop answers those). A write
    // waiting for an acknowledgement gives up at once.
    worker_->hold();
    ack_.release();
    worker_->failure(reason);
}

void TCU_Thread::linkFault(const std::string& message) {
    readError_ = true;
    attached_ = false;
    try {
        monitor("ER", message);
        post(jobs::kException, jobs::exceptionPayload(number_, message, std::string()), true);
        worker_->failure(message);
    } catch (const std::exception& e) {
        common::ErrorLine() << "TCU_Thread: channel " << number_ << ": " << message << "; reporting it failed: " << e.what()
                  << std::endl;
    }
    line_.clear();
    skipping_ = false;
    pause(kRetryPause);
}

void TCU_Thread::handleByte(unsigned char byte) {
    if (skipping_) {
        if (byte == kAck)
            ack_.release();
        else if (byte == kCarriageReturn)
            skipping_ = false;
        return;
    }
    if (byte == kAck) {
        ack_.release();
    } else if (byte == kLineFeed) {
        line_.clear();
    } else if (byte == kCarriageReturn) {
        if (line_.empty())
            return;
        readError_ = false;
        const std::string line = std::move(line_);
        line_.clear();
        deliverLine(line);
    } else if (byte == ':' && promptWait_ && !jobs::beginsReport(line_)) {
        // The TCU's reports may come while a "?" waits and hold colons
        // ("#RX/12:05/..."): inside one a colon is text. After any other
        // partial bytes it is the prompt, and those bytes are dropped.
        readError_ = false;
        promptWait_ = false;
        line_.clear();
        deliverLine(":");
    } else if (printable(byte)) {
        line_.push_back(static_cast<char>(byte));
    } else {
        line_ += escaped(byte);
    }
    if (line_.size() >= kLineLimit)
        cutLine();
}

// No answer of the TCU is that long: the line goes to the monitor only, and
// what follows of it is not stored.
void TCU_Thread::cutLine() {
    line_.resize(kLineLimit);
    monitor("RX", "[" + line_ + "] (line cut at " + std::to_string(kLineLimit) + " bytes)");
    line_.clear();
    line_.shrink_to_fit();
    skipping_ = true;
}

// Stamped with the exchange in force when its last bytes were read: should
// a job start or write after that before the worker takes the line, the
// line answers something else and reaches no job. (Bytes read together with
// a prompt were on their way before the text the prompt calls for.) A radio
// frame answers nothing: the TCU reports one at any moment, between the
// lines of a listing too, so it goes to the monitor only.
void TCU_Thread::deliverLine(const std::string& line) {
    monitor("RX", "[" + line + "]");
    if (!jobs::isRadioFrame(line))
        worker_->line(line, chunkExchange_);
}

}  // namespace tcu
