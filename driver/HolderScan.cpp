#include "driver/HolderScan.h"

#include <exception>
#include <utility>

#include "common/ErrorLine.h"

namespace driver {

HolderScan::HolderScan(Scan scan) : scan_(std::move(scan)) {}

HolderScan::~HolderScan() {
    stop();
}

void HolderScan::request(const std::vector<Opened>& opened) {
    if (!scan_ || opened.empty())
        return;
    std::vector<Port> ports;
    for (const Opened& o : opened)
        ports.push_back(Port{o.channel, o.port, o.channel->attachment()});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        pending_.push_back(std::move(ports));
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
    }
    changed_.notify_one();
}

void HolderScan::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void HolderScan::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_)
            return;
        const std::vector<Port> ports = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        std::vector<std::string> names;
        for (const Port& port : ports)
            names.push_back(port.name);
        std::map<std::string, std::string> shared;
        try {
            shared = scan_(names, [this] {
                std::lock_guard<std::mutex> guard(mutex_);
                return stopping_;
            });
        } catch (const std::exception& e) {
            common::ErrorLine() << "Looking for other programs on the ports failed: " << e.what() << std::endl;
        }
        lock.lock();
        if (stopping_)
            return;
        for (const Port& port : ports) {
            const auto found = shared.find(port.name);
            if (found != shared.end() && port.channel->attachment() == port.attachment)
                port.channel->reportSharedPort(port.name, found->second);
        }
    }
}

}  // namespace driver
