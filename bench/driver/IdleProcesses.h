// Idle programs beside the driver, as a desktop has them: the start-up is
// measured with them running, so that a start-up that walks every process
// (looking for other holders of a port) shows in the figure.
#pragma once

#include <memory>
#include <vector>

#include "client/ChildProcess.h"

namespace bench {

// How many the start-up figures are taken beside.
inline constexpr int kIdleProcesses = 500;

class IdleProcesses {
public:
    // Starts count programs that sleep until they are ended; throws
    // client::ChildError when one cannot be started.
    explicit IdleProcesses(int count);
    // Ends and reaps them all.
    ~IdleProcesses();
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;

    int size() const { return static_cast<int>(children_.size()); }

private:
    std::vector<std::unique_ptr<client::ChildProcess>> children_;
};

}  // namespace bench
