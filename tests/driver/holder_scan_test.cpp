// The look for other programs on the ports: once per port search, for all
// the ports it opened, off the main thread; each shared port gets one
// monitor line on its channel, and the initialisation does not wait for it.
#include <gtest/gtest.h>

#include "LoopFixture.h"

namespace {

using drivertest::LoopFixture;
using namespace std::chrono_literals;

class HolderScanTest : public LoopFixture {
protected:
    HolderScanTest() {
        sharedPorts = [this](const std::vector<std::string>& ports, const std::function<bool()>&) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                walks.push_back(ports);
            }
            changed.notify_all();
            std::map<std::string, std::string> found;
            for (const std::string& port : ports)
                if (port == "/dev/ttyTEST1" || port == "/dev/ttyTEST2")
                    found[port] = "process 42 (screen)";
            return found;
        };
    }
    std::vector<std::vector<std::string>> walksSoFar(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, 10s, [&] { return walks.size() >= n; });
        return walks;
    }
    static bool sharedLine(const jsonx::json& m, int ch) {
        return m.find("monitor").text() == "EV[" + std::to_string(ch) + "]: Port /dev/ttyTEST" + std::to_string(ch) +
                                               " is also open, without a lock, in process 42 (screen)";
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<std::string>> walks;
};

TEST_F(HolderScanTest, OneWalkPerPortSearchForAllItsPortsAndOneLinePerSharedPort) {
    start(2);
    waitForEvent("init_done");
    EXPECT_EQ(walksSoFar(1), (std::vector<std::vector<std::string>>{{"/dev/ttyTEST0", "/dev/ttyTEST1"}}));
    const jsonx::json line = waitFor([](const jsonx::json& m) { return sharedLine(m, 1); }, "the shared port's line");
    EXPECT_EQ(line.find("ch").toInt(), 1);
    // A port that comes later is looked at in a walk of its own.
    listPorts(3);
    waitFor([](const jsonx::json& m) { return sharedLine(m, 2); }, "the new port's line");
    EXPECT_EQ(walksSoFar(2).back(), std::vector<std::string>{"/dev/ttyTEST2"});
    sync();
    EXPECT_EQ(count([](const jsonx::json& m) { return sharedLine(m, 1); }), 1u) << dump();
    EXPECT_EQ(count([](const jsonx::json& m) { return sharedLine(m, 0); }), 0u) << dump();
}

}  // namespace
