// The commands that varnod has passed to the driver and that have not had
// their final answer yet. Each gets an "id" of its own at the driver, made
// of a number varnod never uses twice and the client's own id, so that
// clients may choose the same ids and an answer finds its way back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnod {

struct PendingCommand {
    PendingCommand() = default;
    PendingCommand(std::uint64_t client, std::string id, int ch) : client(client), id(std::move(id)), ch(ch) {}

    std::uint64_t client = 0;  // the connection that sent it
    std::string id;            // the client's own "id", as the driver reads it
    int ch = -1;               // its channel; -1 for the default channel
    // Should the driver's reader refuse it: the client's command as such an
    // error quotes it, the size of the quote of the text varnod sent in its
    // place, and whether the error names the client's id (the reader names
    // a text or a whole number, and no empty one).
    std::string quoted;
    std::size_t sentQuoteSize = 0;
    bool idInErrors = false;
};

class InFlight {
public:
    // Records a command and returns the "id" it carries to the driver.
    std::string add(const PendingCommand& command);

    // The command an answer's "id" names, or nothing when the id is not one
    // of ours or its command has had its final answer.
    const PendingCommand* find(const std::string& driverId) const;
    PendingCommand* find(const std::string& driverId);
    // Forgets the command after its final answer.
    void finish(const std::string& driverId);

    // Every command in flight, in the order they were sent; the table is
    // empty afterwards (the driver that had them has gone).
    std::vector<PendingCommand> takeAll();

    std::size_t size() const { return commands_.size(); }
    // The commands of one client in flight.
    std::size_t countFor(std::uint64_t client) const;

    // The parts of an id made by add(): the command's number and the
    // client's id; nothing for an id of another form.
    struct Parts {
        std::uint64_t number = 0;
        std::string id;
    };
    static std::optional<Parts> split(const std::string& driverId);

private:
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, PendingCommand> commands_;
    std::map<std::uint64_t, std::size_t> perClient_;
};

}  // namespace varnod
