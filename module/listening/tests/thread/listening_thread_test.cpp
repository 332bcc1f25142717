// The listening thread's hand-over through a standard-library queue that this test's thread
// drains as the window's thread would: passes and batches strictly alternate, the settings of
// an answer reach the next pass, and a thread object that goes away while it waits for its
// answer or while a pass is blocked leaves nothing behind that runs.
#include "listening/listening_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zam::listening {
namespace {

using namespace std::chrono_literals;

class QueueHandOver : public HandOver {
public:
    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(m_);
            calls_.push_back(std::move(call));
        }
        cv_.notify_all();
    }
    // Runs posted calls on this thread until `done` holds; false after `limit` without it.
    template <class Done>
    bool drainUntil(Done done, std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::function<void()> call;
            {
                std::unique_lock lock(m_);
                if (!cv_.wait_until(lock, end, [this] { return !calls_.empty(); })) return false;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
        return true;
    }
    size_t pending() {
        std::lock_guard lock(m_);
        return calls_.size();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

// What a pass saw and what the window's thread did, shared without a lock only where the
// hand-over orders it.
struct Log {
    std::vector<int16_t> delays;  // the settings each pass ran with
    std::vector<size_t> applied;  // the batch sizes applied
    int finished = 0;
    std::atomic<int> inPass{0};
    std::atomic<bool> overlapped{false};
};

TEST(ListeningThread, PassesAndBatchesAlternateUntilTheAnswerEnds) {
    QueueHandOver ui;
    Log log;
    ListeningSettings first;
    first.patientResponseDelayTime = 1;
    ListeningThread thread(
        ui, first, [](HandOver& h) {
            h.post([] {}); // what the start shows goes first
            return true;
        },
        [&](const ListeningSettings& s) {
            if (log.inPass.fetch_add(1) != 0) log.overlapped = true;
            log.delays.push_back(s.patientResponseDelayTime);
            Effects e(log.delays.size(), effect::Flash{});
            log.inPass.fetch_sub(1);
            return e;
        },
        [&](const Effects& e) -> std::optional<ListeningSettings> {
            if (log.inPass.load() != 0) log.overlapped = true; // the thread waits while a batch applies
            log.applied.push_back(e.size());
            if (log.applied.size() == 4) return std::nullopt;
            ListeningSettings next;
            next.patientResponseDelayTime = static_cast<int16_t>(log.applied.size() + 1);
            return next;
        },
        [&] { ++log.finished; });
    ASSERT_TRUE(ui.drainUntil([&] { return log.finished == 1; }));
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(log.applied, (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(log.delays, (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_FALSE(log.overlapped.load());
    EXPECT_EQ(ui.pending(), 0u);
}

TEST(ListeningThread, ARefusedStartRunsNoPassAndFinishes) {
    QueueHandOver ui;
    int passes = 0, finished = 0;
    ListeningThread thread(
        ui, {}, [](HandOver&) { return false; }, [&](const ListeningSettings&) { return ++passes, Effects{}; },
        [](const Effects&) { return std::optional<ListeningSettings>{}; }, [&] { ++finished; });
    ASSERT_TRUE(ui.drainUntil([&] { return finished == 1; }));
    EXPECT_EQ(passes, 0);
}

TEST(ListeningThread, GoneWhileWaitingForItsAnswerItsPostedCallsDoNothing) {
    QueueHandOver ui;
    std::atomic<int> applied{0}, finished{0}, passes{0};
    {
        ListeningThread thread(
            ui, {}, [](HandOver&) { return true; },
            [&](const ListeningSettings&) {
                ++passes;
                return Effects{effect::Flash{}};
            },
            [&](const Effects&) { return ++applied, std::optional<ListeningSettings>{ListeningSettings{}}; },
            [&] { ++finished; });
        ASSERT_TRUE(ui.drainUntil([&] { return applied.load() == 1; }));
        // The second pass's batch waits in the queue, and the thread for its answer.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (ui.pending() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        ASSERT_EQ(ui.pending(), 1u);
    }
    ui.drainUntil([&] { return ui.pending() == 0; }, 1s);
    EXPECT_EQ(applied.load(), 1);
    EXPECT_EQ(passes.load(), 2);
    EXPECT_EQ(finished.load(), 0);
}

TEST(ListeningThread, GoneWhileAPassIsBlockedItWaitsForThePassAndRunsNothingMore) {
    QueueHandOver ui;
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<int> passes{0}, applied{0}, finished{0};
    std::atomic<bool> destroying{false};
    bool blocked = false;
    // Lets the blocked pass go once the thread object is going away: the destructor marks the
    // end while the pass returns, with nothing ordering the two but the thread's own lock (the
    // outcome checked below is the same whichever comes first).
    std::thread releaser([&] {
        while (!destroying.load()) std::this_thread::yield();
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    });
    {
        ListeningThread thread(
            ui, {}, [](HandOver&) { return true; },
            [&](const ListeningSettings&) {
                ++passes;
                std::unique_lock lock(m);
                entered = true;
                cv.notify_all();
                cv.wait(lock, [&] { return release; }); // an exchange that has not answered yet
                return Effects{effect::Flash{}};
            },
            [&](const Effects&) { return ++applied, std::optional<ListeningSettings>{ListeningSettings{}}; },
            [&] { ++finished; });
        {
            std::unique_lock lock(m);
            blocked = cv.wait_for(lock, 30s, [&] { return entered; });
        }
        destroying = true;
    } // the destructor waits for the pass
    releaser.join();
    ASSERT_TRUE(blocked);
    ui.drainUntil([&] { return ui.pending() == 0; }, 1s);
    EXPECT_EQ(passes.load(), 1);
    EXPECT_EQ(applied.load(), 0);
    EXPECT_EQ(finished.load(), 0);
}

} // namespace
} // namespace zam::listening
