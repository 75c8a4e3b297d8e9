#include "jobs/SceneryCommands.h"

#include <string>

#include "jobs/Commands.h"
#include "jobs/DialogueSteps.h"
#include "jobs/HostParameters.h"
#include "jobs/SceneryLine.h"
#include "jobs/FixedTexts.h"
#include "protocol/Commands.h"

namespace jobs {

namespace scenery {

void checkUpload(const jsonx::json& command) {
    const jsonx::array_t& entries = params::arrayAs(protocol::dataOf("SceneryUpload"), command.find("data"), "data");
    for (std::size_t i = 0; i < entries.size(); ++i)
        fromJson(entries[i], params::elementPath("data", i));
}

}  // namespace scenery

namespace {

// Listing and upload answers may take long while the TCU writes its table.
constexpr int kTransferTimeoutMs = 30000;
// With the "rm" flag clear, the TCU needs a pause after each "ACK".
constexpr int kAckPauseMs = 200;

// ---- download ---------------------------------------------------------------

Job downloadJob() {
    static const Job job = [] {
        const Step open = listingOpenStep("L", "<", 12, kTransferTimeoutMs, "Timeout waiting for opening");

        Step listing;
        listing.receive = [](JobRunner& r, const std::string& line) {
            r.stopTimeout();
            if (line == ">") {
                jsonx::json entries = jsonx::json::make(jsonx::json::Array);
                for (const jsonx::json& e : r.collection().items())
                    entries.append(e);
                r.response().member("result") = std::move(entries);
                r.startTimeout(kTransferTimeoutMs);
                r.next();
                return;
            }
            const auto entry = scenery::parseLine(line);
            if (!entry) {
                r.fail("Invalid data string: " + line);
                return;
            }
            r.collection().append(scenery::toJson(*entry));
            r.startTimeout(kTransferTimeoutMs);
            r.progress(++r.counter());
        };
        listing.timeout = failWith("Timeout in receive");

        return makeJob({readingPromptStep(1), open, listing, acknowledgeStep(false, kAckTimeout)});
    }();
    return job;
}

// ---- upload -------------------------------------------------------------------

std::size_t entryCount(JobRunner& r) { return r.command().find("data").items().size(); }

// Sends the entry at the next index: line, index, arm, progress, counter.
void sendEntry(JobRunner& r) {
    UploadState& state = r.owner().uploadState();
    const std::size_t n = entryCount(r);
    const std::size_t i = state.nextIndex;
    const std::string line =
        scenery::formatLine(scenery::fromJson(r.command().find("data").items()[i], params::elementPath("data", i)));
    if (!r.send(line))
        return;
    state.nextIndex = i + 1;
    r.startTimeout(kTransferTimeoutMs);
    r.progress(scenery::uploadProgress(r.counter(), static_cast<std::int64_t>(n)));
    ++r.counter();
}

// Closes the table with ">"; "result" 0 only once it has left.
bool sendClose(JobRunner& r) {
    if (!r.send(">"))
        return false;
    r.response().member("result") = 0;
    return true;
}

bool allSent(JobRunner& r) { return r.owner().uploadState().nextIndex == entryCount(r); }

Job uploadJob() {
    static const Job job = [] {
        Step open;
        open.action = [](JobRunner& r) {
            r.owner().uploadState().delayedAck = false;
            if (!r.send("<"))
                return;
            r.progress(14);
            r.startTimeout(kTransferTimeoutMs);
        };
        open.receive = [](JobRunner& r, const std::string& line) {
            if (line != "ACK")
                return;
            r.stopTimeout();
            if (r.owner().slowPacedAcks()) {
                r.next();
                return;
            }
            r.owner().uploadState().delayedAck = true;
            r.startTimeout(kAckPauseMs);
        };
        open.timeout = [](JobRunner& r) {
            UploadState& state = r.owner().uploadState();
            if (!state.delayedAck) {
                r.fail("Timeout in first ACK");
                return;
            }
            state.delayedAck = false;
            r.next();
        };

        Step entries;
        entries.enter = [](JobRunner& r) {
            UploadState& state = r.owner().uploadState();
            state.delayedAck = false;
            state.nextIndex = 0;
            r.counter() = 0;
        };
        entries.action = [](JobRunner& r) {
            if (allSent(r)) {
                // An empty table: nothing to pace, the job ends with ">".
                if (!sendClose(r))
                    return;
                r.progress(100);
                r.finish();
                return;
            }
            sendEntry(r);
        };
        entries.receive = [](JobRunner& r, const std::string& line) {
            if (line != "ACK")
                return;
            r.stopTimeout();
            if (!r.owner().slowPacedAcks()) {
                r.owner().uploadState().delayedAck = true;
                r.startTimeout(kAckPauseMs);
                return;
            }
            if (!allSent(r)) {
                sendEntry(r);
                return;
            }
            if (sendClose(r))
                r.finish();
        };
        entries.timeout = [](JobRunner& r) {
            UploadState& state = r.owner().uploadState();
            if (!state.delayedAck) {
                r.fail("Timeout in data transfer");
                return;
            }
            state.delayedAck = false;
            if (!allSent(r)) {
                sendEntry(r);
                return;
            }
            // Paced mode: the TCU confirms the whole table with "#receive".
            if (!sendClose(r))
                return;
            r.startTimeout(kTransferTimeoutMs);
            r.next();
        };

        return makeJob({
            readingPromptStep(1),
            menuStep("F", 12, "Invalid response"),
            open,
            entries,
            acknowledgeStep(false, kAckTimeout),
        });
    }();
    return job;
}

}  // namespace

void addSceneryCommands(CommandTable& table) {
    table["SceneryDownload"] = params::checkedHandler(downloadJob);
    table["SceneryUpload"] = params::checkedHandler(uploadJob, [](const jsonx::json& command) {
        scenery::checkUpload(command);
        return std::string();
    });
}

}  // namespace jobs
