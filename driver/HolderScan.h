// Looks, off the main thread, for other programs that have the channels'
// ports open without a lock, once per port search for all the ports it
// opened, and has each such channel say so in a monitor line. Walking every
// process's descriptors takes long on a desktop with many programs open; no
// channel's start-up waits for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/TCU_Thread.h"

namespace driver {

class HolderScan {
public:
    // The walk: RS232::sharedPorts or a stand-in.
    using Scan = std::function<std::map<std::string, std::string>(const std::vector<std::string>& ports,
                                                                  const std::function<bool()>& stopped)>;

    explicit HolderScan(Scan scan);
    ~HolderScan();
    HolderScan(const HolderScan&) = delete;
    HolderScan& operator=(const HolderScan&) = delete;

    // A channel one port search opened, and the port it opened.
    struct Opened {
        tcu::TCU_Thread* channel;
        std::string port;
    };
    // Main thread: the channels one port search opened. Their report comes
    // later from the scan's thread; a channel opened again meanwhile is not
    // reported on.
    void request(const std::vector<Opened>& opened);
    // Ends the walk under way and the thread; no report follows. The
    // channels must outlive this call.
    void stop();

private:
    struct Port {
        tcu::TCU_Thread* channel;
        std::string name;
        std::uint64_t attachment;  // the channel's as it was requested
    };
    void loop();

    Scan scan_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Port>> pending_;
    bool stopping_ = false;
    std::thread thread_;  // started by the first request
};

}  // namespace driver
