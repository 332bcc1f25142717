// The exchange lock: two threads that each hold it around their exchange (whose send and read
// take it again) get their own reply in replyBuffer, however their exchanges are timed.
#include "link/exchange_lock.h"
#include "link_fixture.h"

namespace linktest {
namespace {

class ExchangeLockTest : public LinkTest {};

TEST_F(ExchangeLockTest, EachHolderReadsItsOwnReply) {
    auto& s = instrument(2);
    model(s, sim::Model::Tax100);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    constexpr int kRounds = 6;
    std::atomic<int> mixed{0}, failed{0};
    auto exchanges = [&](int16_t tag) {
        for (int i = 0; i < kRounds; ++i) {
            link::ExchangeLock hold;
            const std::vector<int16_t> words{tag, static_cast<int16_t>(i)};
            if (link::sendCommand(33, 2, words, 1) != 0 || link::readReply(1) != 0) {
                ++failed;
                continue;
            }
            // Still held: nobody else's reply can have replaced this one.
            std::this_thread::yield();
            if (link::replyBuffer[0] != tag || link::replyBuffer[1] != i) ++mixed;
        }
    };
    std::thread other(exchanges, int16_t{222});
    exchanges(111);
    other.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace
} // namespace linktest
