/*
 * Keeps answers in a map and their keys in a queue ordered by time of storing, with a running byte
 * total of what the map holds. Storing replaces an earlier answer for the same key, then drops
 * from the front until count, bytes and age fit; looking up expires old ones first. The map, the
 * queue and the total must change together.
 */
#include "bridge/AnswerCache.h"

#include <algorithm>

namespace bridge {

std::size_t AnswerCache::cost(const Key& key, const Entry& entry) {
    return key.first.size() + key.second.size() + entry.answer.size() + 64;
}

void AnswerCache::dropOldest() {
    auto it = entries_.find(order_.front());
    if (it != entries_.end()) {
        bytes_ -= cost(it->first, it->second);
        entries_.erase(it);
    }
    order_.pop_front();
}

void AnswerCache::expire(Clock::time_point now) {
    while (!order_.empty()) {
        auto it = entries_.find(order_.front());
        if (it != entries_.end() && now - it->second.at < kMaxAge) break;
        dropOldest();
    }
}

void AnswerCache::store(const std::string& tcu, const std::string& id, std::size_t payloadHash, std::string answer,
                        Clock::time_point now) {
    Key key{tcu, id};
    auto old = entries_.find(key);
    if (old != entries_.end()) {
        bytes_ -= cost(old->first, old->second);
        entries_.erase(old);
        order_.erase(std::find(order_.begin(), order_.end(), key));
    }
    Entry entry{payloadHash, std::move(answer), now};
    // Taken before the moves below empty the key and the answer. Key parts of 5 and 2 bytes with a
    // 100-byte answer count as 171.
    const std::size_t size = cost(key, entry);
    // An answer larger than the whole budget is not kept: its command runs again when repeated.
    if (size > kMaxBytes) return;
    bytes_ += size;
    order_.push_back(key);
    entries_.emplace(std::move(key), std::move(entry));
    while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) dropOldest();
    expire(now);
}

const AnswerCache::Entry* AnswerCache::find(const std::string& tcu, const std::string& id, Clock::time_point now) {
    expire(now);
    auto it = entries_.find({tcu, id});
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace bridge
