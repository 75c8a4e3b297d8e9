// An output stream for the driver's Output that keeps every byte and lets a
// test wait, with a bound, for the next NUL-ended message.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "json/jsonx.h"
#include "protocol/MessageSplitter.h"

namespace drivertest {

class CapturedOutput {
public:
    CapturedOutput() : stream_(&buffer_) {}

    std::ostream& stream() { return stream_; }

    // Everything written so far, byte for byte.
    std::string bytes() const {
        std::lock_guard<std::mutex> guard(buffer_.mutex);
        return buffer_.text;
    }

    // The messages written so far (NUL-ended), exactly as written.
    std::vector<std::string> rawMessages() const {
        std::lock_guard<std::mutex> guard(buffer_.mutex);
        return split(buffer_.text);
    }

    // The messages parsed (leading line feed dropped).
    std::vector<jsonx::json> messages() const {
        std::vector<jsonx::json> parsed;
        for (const std::string& raw : rawMessages())
            parsed.push_back(jsonx::json::parse(raw.empty() || raw[0] != '\n' ? raw : raw.substr(1)));
        return parsed;
    }

    // Waits until at least count messages were written; false on time-out.
    bool waitForCount(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
        std::unique_lock<std::mutex> guard(buffer_.mutex);
        return buffer_.written.wait_for(guard, bound, [&] { return split(buffer_.text).size() >= count; });
    }

    // Waits until some message satisfies pred; false on time-out.
    template <class Pred>
    bool waitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
        std::unique_lock<std::mutex> guard(buffer_.mutex);
        return buffer_.written.wait_for(guard, bound, [&] {
            for (const std::string& raw : split(buffer_.text))
                if (pred(jsonx::json::parse(raw.empty() || raw[0] != '\n' ? raw : raw.substr(1))))
                    return true;
            return false;
        });
    }

    // Waits until n messages satisfy pred; false on time-out.
    template <class Pred>
    bool waitForMatches(Pred pred, std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
        std::unique_lock<std::mutex> guard(buffer_.mutex);
        return buffer_.written.wait_for(guard, bound, [&] {
            std::size_t matches = 0;
            for (const std::string& raw : split(buffer_.text))
                if (pred(jsonx::json::parse(raw.empty() || raw[0] != '\n' ? raw : raw.substr(1))))
                    ++matches;
            return matches >= n;
        });
    }

private:
    // Cut as every host cuts the driver's output, each message as written.
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> parts;
        protocol::MessageSplitter splitter(protocol::MessageSplitter::Form::Raw);
        splitter.feed(text.data(), text.size(), [&parts](const std::string& m) { parts.push_back(m); });
        return parts;
    }

    struct Buffer : std::streambuf {
        mutable std::mutex mutex;
        mutable std::condition_variable written;
        std::string text;

        int_type overflow(int_type c) override {
            if (c != traits_type::eof()) {
                std::lock_guard<std::mutex> guard(mutex);
                text.push_back(static_cast<char>(c));
            }
            written.notify_all();
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            {
                std::lock_guard<std::mutex> guard(mutex);
                text.append(s, static_cast<std::size_t>(n));
            }
            written.notify_all();
            return n;
        }
    };

    Buffer buffer_;
    std::ostream stream_;
};

}  // namespace drivertest
