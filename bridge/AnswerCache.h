// The final answers of recent commands, by TCU and id, so that a command
// sent again with the same id and payload (a dashboard's fixed button, a
// client that retries) is answered again instead of run again. Bounded by
// count, by age and by bytes, whichever bites first.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace bridge {

class AnswerCache {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kMaxEntries = 1000;
    static constexpr std::chrono::minutes kMaxAge{10};
    // Answers can be large (a scenery listing); this keeps the memory flat.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    struct Entry {
        std::size_t payloadHash = 0;
        std::string answer;  // the JSON text that was published
        Clock::time_point at{};
    };

    void store(const std::string& tcu, const std::string& id, std::size_t payloadHash, std::string answer,
               Clock::time_point now);
    // The answer of (tcu, id) while it is kept; drops what is too old first.
    const Entry* find(const std::string& tcu, const std::string& id, Clock::time_point now);
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    using Key = std::pair<std::string, std::string>;
    void expire(Clock::time_point now);
    void dropOldest();
    static std::size_t cost(const Key& key, const Entry& entry);

    std::map<Key, Entry> entries_;
    std::deque<Key> order_;  // oldest first; a key stored again moves to the back
    std::size_t bytes_ = 0;
};

}  // namespace bridge
