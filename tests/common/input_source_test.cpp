// The wake-up and the wait of the platform seam, through an input source on
// a pipe: bytes arrive as written, a signal is kept until a wait takes it
// and several count as one, a signal from another thread ends a wait that
// has no bound, and the end of the input reads as such after the last byte.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "common/InputSource.h"
#include "common/Wake.h"
#include "tests/common/TestPipe.h"

namespace {

using namespace std::chrono_literals;
using common::InputSource;

class InputSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testpipe::makePipe(fds_));
        input_ = std::make_unique<InputSource>(fds_[0]);
    }
    void TearDown() override {
        input_.reset();
        closeWriter();
        testpipe::closeFile(fds_[0]);
    }
    void write(const std::string& bytes) {
        ASSERT_EQ(testpipe::writeTo(fds_[1], bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
    }
    void closeWriter() {
        if (fds_[1] >= 0)
            testpipe::closeFile(fds_[1]);
        fds_[1] = -1;
    }
    // Everything up to want bytes, or less when something else came first.
    std::string readUpTo(std::size_t want, int& last) {
        std::string got;
        char buffer[64];
        while (got.size() < want) {
            last = input_->read(buffer, sizeof buffer, wake_);
            if (last <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(last));
        }
        return got;
    }

    int fds_[2] = {-1, -1};
    common::Wake wake_;
    std::unique_ptr<InputSource> input_;
};

TEST_F(InputSourceTest, BytesThenTheEnd) {
    write("hello");
    int last = 0;
    EXPECT_EQ(readUpTo(5, last), "hello");
    closeWriter();
    char byte = 0;
    EXPECT_EQ(input_->read(&byte, 1, wake_), InputSource::kEnded);
    EXPECT_EQ(input_->failure(), "");
}

TEST_F(InputSourceTest, ASignalIsKeptAndSeveralCountAsOne) {
    wake_.signal();
    wake_.signal();
    char byte = 0;
    EXPECT_EQ(input_->read(&byte, 1, wake_), InputSource::kWoken);
    // The second signal was the first: the next read waits for the byte.
    write("x");
    int last = 0;
    EXPECT_EQ(readUpTo(1, last), "x");
    EXPECT_FALSE(wake_.consume());
}

TEST_F(InputSourceTest, ASignalFromAnotherThreadEndsAWaitWithoutBound) {
    auto waited = std::async(std::launch::async, [this] {
        char byte = 0;
        return input_->read(&byte, 1, wake_);
    });
    wake_.signal();
    if (waited.wait_for(10s) != std::future_status::ready) {
        write("!");  // lets the wait end, so the test can report
        ADD_FAILURE() << "the signal did not end the wait";
    }
    EXPECT_EQ(waited.get(), InputSource::kWoken);
}

TEST(Wake, WaitsOnlyAsLongAsItsBoundWithoutASignal) {
    common::Wake wake;
    common::Wake other;  // never signalled: a handle that is never ready
    EXPECT_EQ(common::waitReadableOrWoken(other.handle(), wake, 0), common::Ready::kTimedOut);
    wake.signal();
    EXPECT_EQ(common::waitReadableOrWoken(other.handle(), wake, -1), common::Ready::kWoken);
    EXPECT_EQ(common::waitReadableOrWoken(common::kInvalidHandle, wake, 0), common::Ready::kFailed);
}

}  // namespace
