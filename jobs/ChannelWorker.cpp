#include "jobs/ChannelWorker.h"
#include "common/ErrorLine.h"
#include "jobs/FixedTexts.h"

#include <exception>
#include <iostream>
#include <utility>

namespace jobs {

ChannelWorker::ChannelWorker(JobRunner& runner, Refusal refuse, Exchange exchange, std::function<void()> onStart)
    : runner_(runner), refuse_(std::move(refuse)), exchange_(std::move(exchange)), thread_([this, onStart] {
          if (onStart)
              onStart();
          loop();
      }) {}

ChannelWorker::~ChannelWorker() {
    stop();
}

bool ChannelWorker::enqueue(Handler handler, jsonx::json command) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() >= kQueueLimit)
            return false;
        queue_.push_back(Start{std::move(handler), std::move(command)});
    }
    changed_.notify_one();
    return true;
}

void ChannelWorker::startOwn(Handler handler, jsonx::json command) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        own_.push_back(Start{std::move(handler), std::move(command)});
    }
    changed_.notify_one();
}

void ChannelWorker::hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void ChannelWorker::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_one();
}

std::vector<jsonx::json> ChannelWorker::takeQueued() {
    std::deque<Start> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(queue_);
    }
    std::vector<jsonx::json> commands;
    commands.reserve(taken.size());
    for (Start& start : taken)
        commands.push_back(std::move(start.command));
    return commands;
}

std::size_t ChannelWorker::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void ChannelWorker::line(std::string text, std::uint64_t exchange) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inputs_.push_back(Input{Input::Line, std::move(text), exchange});
    }
    changed_.notify_one();
}

void ChannelWorker::failure(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inputs_.push_back(Input{Input::Failure, std::move(text), 0});
    }
    changed_.notify_one();
}

void ChannelWorker::timeout(std::uint64_t timer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inputs_.push_back(Input{Input::Timeout, std::string(), timer});
    }
    changed_.notify_one();
}

void ChannelWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
        own_.clear();
        inputs_.clear();
    }
    changed_.notify_one();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void ChannelWorker::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stopping_ || !inputs_.empty() || (idle_ && (!own_.empty() || (!held_ && !queue_.empty())));
        });
        if (stopping_)
            return;
        if (!inputs_.empty()) {
            // What came from the link first, in order: a line that was there
            // before a job ended is handled before the next job starts.
            Input input = std::move(inputs_.front());
            inputs_.pop_front();
            lock.unlock();
            handle(input);
        } else {
            std::deque<Start>& from = !own_.empty() ? own_ : queue_;
            Start start = std::move(from.front());
            from.pop_front();
            lock.unlock();
            begin(start);
        }
        const bool idle = !runner_.isRunning();
        lock.lock();
        idle_ = idle;
    }
}

void ChannelWorker::handle(const Input& input) {
    try {
        switch (input.kind) {
        case Input::Line:
            if (input.value == kAnyExchange || !exchange_ || input.value == exchange_())
                runner_.receive(input.text);
            break;
        case Input::Failure:
            runner_.fail(input.text);
            break;
        case Input::Timeout:
            runner_.timeoutOf(input.value);
            break;
        }
    } catch (const std::exception& e) {
        // The runner ends a job whose step fails; what escapes is its hooks'.
        common::ErrorLine() << "ChannelWorker: " << e.what() << std::endl;
    } catch (...) {
        common::ErrorLine() << "ChannelWorker: " << kUnidentifiedFailure << std::endl;
    }
}

void ChannelWorker::begin(Start& start) {
    std::string failure;
    try {
        start.handler(runner_, start.command);
        return;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = kUnidentifiedFailure;
    }
    try {
        refuse_(start.command, failure);
    } catch (const std::exception& e) {
        common::ErrorLine() << "ChannelWorker: " << failure << "; reporting it failed: " << e.what() << std::endl;
    }
}

}  // namespace jobs
