#include "client/DriverClient.h"

#include "client/DriverProcess.h"
#include "client/HubConnection.h"
#include "protocol/ReaderErrorText.h"

namespace client {

namespace {

const std::string& idOf(const jsonx::json& message) {
    const jsonx::json& id = message.find("id");
    return id.kind() == jsonx::json::String ? id.text() : jsonx::emptyText();
}

}  // namespace

DriverClient::DriverClient(DriverOptions options) : options_(std::move(options)) {
    using Use = DriverOptions::Use;
    if (options_.use != Use::Own)
        link_ = connectToHub(options_.use == Use::Hub ? std::optional<std::string>(options_.hubPath) : std::nullopt);
    if (!link_) link_ = std::make_unique<DriverProcess>(options_.program, options_.args);
}

DriverClient::~DriverClient() {
    try {
        quit();
    } catch (...) {
        // The process object kills and reaps the driver in any case.
    }
}

std::string DriverClient::endText(const std::string& when) const {
    const std::string at = when.empty() ? std::string() : " " + when;
    if (link_->shared()) return link_->describe() + " closed the connection" + at;
    return "the driver ended" + at + " (" + exitText(exitCode_) + ")";
}

void DriverClient::flushDiagnostics(const Observer& observer, bool all) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = err_.find('\n', start);
        if (end == std::string::npos) break;
        std::string line = err_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && observer.diagnostic) observer.diagnostic(line);
        start = end + 1;
    }
    err_.erase(0, start);
    if (all && !err_.empty()) {
        if (observer.diagnostic) observer.diagnostic(err_);
        err_.clear();
    }
}

DriverClient::Next DriverClient::nextMessage(jsonx::json& message, const Observer& observer, Clock::time_point until,
                                              bool bounded) {
    diagnostic_ = observer.diagnostic;
    for (;;) {
        while (!pending_.empty()) {
            const std::string text = std::move(pending_.front());
            pending_.pop_front();
            try {
                message = jsonx::json::parse(text);
                return Next::Message;
            } catch (const std::exception& e) {
                if (observer.diagnostic) observer.diagnostic("unreadable message from the driver (" + std::string(e.what()) + "): " + text);
            }
        }
        if (quit_) return Next::Ended;
        const int interruptFd = options_.interrupt ? options_.interrupt->fd() : -1;
        const Clock::time_point silent = bounded ? Clock::now() + options_.silence : Clock::time_point::max();
        const DriverLink::Wake wake = link_->read(std::min(silent, until), interruptFd, out_, err_);
        flushDiagnostics(observer, wake == DriverLink::Wake::Ended);
        if (!out_.empty()) {
            splitter_.feed(
                out_.data(), out_.size(), [this](const std::string& m) { pending_.push_back(m); },
                [this, &observer] {
                    if (observer.diagnostic)
                        observer.diagnostic("a driver message longer than " + std::to_string(splitter_.cap()) +
                                            " bytes was skipped");
                });
            out_.clear();
        }
        switch (wake) {
        case DriverLink::Wake::Data:
            break;
        case DriverLink::Wake::Interrupted:
            throw Interrupted(options_.interrupt->signal());
        case DriverLink::Wake::TimedOut:
            if (until < silent) return Next::Due;
            throw DriverError("the driver sent nothing for " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options_.silence).count()) +
                              " s and seems to hang");
        case DriverLink::Wake::Ended:
            if (pending_.empty()) {
                exitCode_ = link_->finish(std::chrono::seconds(10));
                quit_ = true;
                return Next::Ended;
            }
            break;
        }
    }
}

void DriverClient::handleStartup(const jsonx::json& message) {
    auto channel = [this](int number) -> Channel& {
        for (Channel& c : installation_.channels)
            if (c.number == number) return c;
        Channel c;
        c.number = number;
        installation_.channels.push_back(c);
        return installation_.channels.back();
    };
    if (kindOf(message) == MessageKind::Exception) {
        const int ch = intOr(message.find("ch"), -1);
        const std::string text = message.find("exception").toText();
        const std::string reason = message.find("reason").toText();
        if (ch >= 0 && !ready_) {
            channel(ch).failure = text;
            channel(ch).reason = reason;
        } else if (ch < 0) {
            installation_.failures.push_back(reason.empty() ? text : text + "\n  reason: " + reason);
        }
        return;
    }
    const std::string event = infoEvent(message);
    const jsonx::json& data = message.find("info").find("data");
    if (event == "channels") {
        for (const jsonx::json& c : data.items()) {
            Channel& entry = channel(intOr(c.find("channel"), -1));
            entry.port = c.find("port").find("name").toText();
            entry.description = c.find("port").find("desc").toText();
            entry.serial = c.find("port").find("serial").toText();
            entry.lost = c.find("lost").toBool();
        }
    } else if (event == "connect_indication") {
        Channel& entry = channel(intOr(data.find("ch"), intOr(message.find("ch"), -1)));
        entry.connected = true;
        entry.lost = false;
        entry.failure.clear();
        entry.reason.clear();
        entry.rm = data.find("rm").toBool();
        const jsonx::array_t& ip = data.find("ip").items();
        const jsonx::array_t& mac = data.find("mac").items();
        for (std::size_t i = 0; i < entry.ip.size() && i < ip.size(); ++i) entry.ip[i] = intOr(ip[i], 0);
        for (std::size_t i = 0; i < entry.mac.size() && i < mac.size(); ++i) entry.mac[i] = intOr(mac[i], 0);
        const jsonx::json& offset = data.find("clock_offset_s");
        if (offset.kind() == jsonx::json::Integer || offset.kind() == jsonx::json::Unsigned)
            entry.clockOffset = offset.toInt();
        else
            entry.clockOffset.reset();
    } else if (event == "init_done") {
        ready_ = true;
    }
}

const Installation& DriverClient::waitReady(const Observer& observer) {
    jsonx::json message;
    while (!ready_) {
        if (nextMessage(message, observer) != Next::Message) {
            // What it said before the end tells why (varnod's refusal of
            // this user, say).
            std::string text = endText("during its start-up");
            for (const std::string& failure : installation_.failures) text += "\n  " + failure;
            throw DriverError(text);
        }
        switch (kindOf(message)) {
        case MessageKind::Monitor:
            if (observer.monitor) observer.monitor(message);
            break;
        case MessageKind::Exception:
            handleStartup(message);
            if (observer.exception) observer.exception(message);
            break;
        case MessageKind::Info:
            handleStartup(message);
            break;
        default:
            break;  // progress of the initialisation, responses of no host command
        }
    }
    return installation_;
}

jsonx::json DriverClient::call(jsonx::json command, const Observer& observer) {
    const std::string id = "varno-" + std::to_string(nextId_++);
    command.member("id") = id;
    link_->write(frameCommand(command), Clock::now() + options_.silence);
    jsonx::json message;
    for (;;) {
        if (nextMessage(message, observer) != Next::Message)
            throw DriverError(endText("while running " + command.find("cmd").toText()));
        const bool ours = idOf(message) == id;
        switch (kindOf(message)) {
        case MessageKind::Response:
            if (ours) return message;
            if (observer.diagnostic) observer.diagnostic("response to no command of ours: " + message.dump());
            break;
        case MessageKind::Exception:
            // The reader's own errors carry no "id"; with one command at a
            // time they can only be about the command just sent.
            if (ours || message.find("exception").toText().rfind(protocol::kReaderError, 0) == 0)
                throw CommandFailed(message.find("exception").toText(), message.find("reason").toText());
            if (observer.exception) observer.exception(message);
            break;
        case MessageKind::Progress:
            if (ours && observer.progress) observer.progress(intOr(message.find("progress"), 0));
            break;
        case MessageKind::Monitor:
            if (observer.monitor) observer.monitor(message);
            break;
        case MessageKind::Info:
            handleStartup(message);
            break;
        }
    }
}

void DriverClient::follow(const Observer& observer) { follow(observer, Clock::time_point::max()); }

void DriverClient::follow(const Observer& observer, Clock::time_point until) {
    jsonx::json message;
    for (;;) {
        const Next next = nextMessage(message, observer, until, false);
        if (next == Next::Due) return;
        if (next == Next::Ended) throw DriverError(endText(""));
        switch (kindOf(message)) {
        case MessageKind::Monitor:
            if (observer.monitor) observer.monitor(message);
            break;
        case MessageKind::Exception:
            if (observer.exception) observer.exception(message);
            break;
        case MessageKind::Info:
            handleStartup(message);
            break;
        default:
            break;
        }
    }
}

int DriverClient::quit(std::chrono::milliseconds bound) {
    if (quit_) return exitCode_;
    quit_ = true;
    const auto deadline = Clock::now() + bound;
    try {
        link_->write(frameCommand(jsonx::json::parse(R"({"cmd":"quit"})")), deadline);
    } catch (const DriverError&) {
        // It has gone already, or reads no more; finish() reaps it.
    }
    // Its last words on standard error are passed on; its output after quit
    // (there should be none) is not a message of any command.
    Observer last;
    last.diagnostic = diagnostic_;
    for (;;) {
        const DriverLink::Wake wake = link_->read(deadline, -1, out_, err_);
        flushDiagnostics(last, wake != DriverLink::Wake::Data);
        out_.clear();
        if (wake != DriverLink::Wake::Data) break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    exitCode_ = link_->finish(left.count() > 0 ? left : std::chrono::milliseconds(0));
    return exitCode_;
}

}  // namespace client
