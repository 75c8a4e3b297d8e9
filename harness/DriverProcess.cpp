/*
 * Wraps the client's driver process and turns its output into a queue of whole messages. Each call
 * that reads the pipes hands standard output to take(), which cuts it through the splitter, and
 * adds standard error to a text buffer, so waiting for the exit or asking for standard error loses
 * no message. The raw readers take from the queue; next() also parses and records, and the waits
 * for an event or an id are built on it. Ending goes by closing the input first, then a bounded
 * wait, then a kill.
 */
#include "harness/DriverProcess.h"

#include <stdexcept>

#include "harness/TestChild.h"

namespace harness {

namespace {

// For "\n{}\n" the first kept index is 1 and the last 2, so two characters remain; text of white
// space alone gives an empty string.
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

client::ChildOptions driverChild(const std::string& program, const std::map<std::string, std::string>& env,
                                 const std::vector<std::string>& args) {
    client::ChildOptions options;
    options.program = program;
    options.args = args;
    options.env = env;
    return testChild(std::move(options));
}

}  // namespace

// startedAt_ is declared before process_ and so is set first: times measured from it include
// starting the process.
DriverProcess::DriverProcess(const std::string& program, const std::map<std::string, std::string>& env,
                             const std::vector<std::string>& args)
    : startedAt_(Clock::now()), process_(driverChild(program, env, args)) {}

DriverProcess::~DriverProcess() {
    finish();
}

// A closed input is the driver's cue to end by itself. The last drain picks up what it wrote up to
// its end, also after a kill.
void DriverProcess::finish() {
    closeStdin();
    if (!waitExit(std::chrono::seconds(10)))
        process_.kill();
    drainStderr();
}

bool DriverProcess::quit(std::chrono::milliseconds bound) {
    try {
        send(R"({"cmd":"quit"})");
    } catch (const std::exception&) {
        // The driver has gone already, or its input is closed; its exit is
        // collected below.
    }
    // Done whether or not the command went through, so the driver sees the end of its input in
    // either case.
    closeStdin();
    if (waitExit(bound))
        return true;
    process_.kill();
    return false;
}

void DriverProcess::send(const std::string& json) {
    sendRaw(json + "\x02");
}

void DriverProcess::sendRaw(const std::string& bytes) {
    process_.write(bytes, Clock::now() + std::chrono::seconds(10));
}

void DriverProcess::closeStdin() {
    process_.closeInput();
}

// An incomplete message stays in the splitter until later bytes finish it, and one call may queue
// several. The note about a skipped message goes to errBuffer_, so it shows up in stderrText().
// Clearing out lets the caller's next read start empty.
void DriverProcess::take(std::string& out) {
    splitter_.feed(out.data(), out.size(), [this](const std::string& message) { messages_.push_back(message); },
                   [this] { errBuffer_ += "harness: a driver message longer than the cap was skipped\n"; });
    out.clear();
}

bool DriverProcess::fill(Clock::time_point deadline) {
    std::string out;
    // A message already queued is returned without touching the pipes. A wake that brought only
    // standard error or part of a message goes round again with the same deadline.
    while (messages_.empty()) {
        const client::DriverProcess::Wake wake = process_.read(deadline, -1, out, errBuffer_);
        // Comes before the check of wake, so bytes that arrived together with the end or the
        // time-out are still cut into messages.
        take(out);
        if (wake == client::DriverProcess::Wake::TimedOut || wake == client::DriverProcess::Wake::Ended)
            break;
    }
    return !messages_.empty();
}

// Collecting may bring standard output as well; it is queued for the next reader, not dropped.
void DriverProcess::drainStderr() {
    std::string out;
    process_.collect(out, errBuffer_);
    take(out);
}

std::optional<std::string> DriverProcess::nextRaw(std::chrono::milliseconds bound) {
    return nextRaw(Clock::now() + bound);
}

std::optional<std::string> DriverProcess::nextRaw(Clock::time_point deadline) {
    if (!fill(deadline))
        return std::nullopt;
    std::string message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

// Skipped empty messages do not extend the deadline.
std::optional<std::string> DriverProcess::nextText(Clock::time_point deadline) {
    for (;;) {
        std::optional<std::string> raw = nextRaw(deadline);
        if (!raw)
            return raw;
        std::string text = trimmed(*raw);
        if (!text.empty())
            return text;
    }
}

jsonx::json DriverProcess::next(std::chrono::milliseconds bound) {
    std::optional<std::string> raw = nextRaw(bound);
    if (!raw) {
        std::string seen;
        // The history includes the messages that a waitFor() read and passed over, so the error
        // shows what came instead of the awaited one.
        for (const jsonx::json& message : history_)
            seen += "\n  " + message.dump();
        throw std::runtime_error("DriverProcess: no message within " + std::to_string(bound.count()) +
                                 " ms; seen so far:" + seen + "\n  pending output: \"" + splitter_.partial() +
                                 "\"\n  standard error: " + stderrText());
    }
    jsonx::json message = jsonx::json::parse(trimmed(*raw));
    // Recorded only once parsed; a message whose parsing throws has left the queue and is not in
    // the history.
    history_.push_back(message);
    return message;
}

jsonx::json DriverProcess::waitForEvent(const std::string& event, std::chrono::milliseconds bound) {
    return waitFor([&](const jsonx::json& m) { return client::infoEvent(m) == event; }, bound);
}

jsonx::json DriverProcess::waitForId(const std::string& id, std::chrono::milliseconds bound) {
    return waitFor(
        [&](const jsonx::json& m) {
            // The id must be a JSON string: a number 7 does not match "7". Other kinds of message
            // with the same id are passed over, as they are not the final answer.
            if (m.find("id").kind() != jsonx::json::String || m.find("id").text() != id)
                return false;
            const client::MessageKind kind = client::kindOf(m);
            return kind == client::MessageKind::Response || kind == client::MessageKind::Exception;
        },
        bound);
}

// Output is read during the wait, and messages that come before the exit remain for nextRaw().
std::optional<int> DriverProcess::waitExit(std::chrono::milliseconds bound) {
    std::string out;
    const std::optional<int> code = process_.waitExit(Clock::now() + bound, out, errBuffer_);
    take(out);
    return code;
}

std::string DriverProcess::stderrText() {
    drainStderr();
    return errBuffer_;
}

}  // namespace harness
