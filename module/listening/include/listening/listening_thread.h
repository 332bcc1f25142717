#pragma once
#include "listening/listening_steps.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The listening thread and its hand-over to the window's thread. The thread runs the exchanges
// with the instrument and the pure pass steps; each pass hands its effects over as one batch
// and waits until the window's thread has applied them and answered: the next pass (with a
// fresh copy of the settings) or the end. It never waits holding the link's exchange lock, and
// it reads nothing of the window's thread but the answers.
namespace zam::listening {

// A call into the window's thread: a queued call into the event loop in the program, a queue
// that the test drains in the thread tests. Calls run in the order posted.
class HandOver {
public:
    virtual ~HandOver() = default;
    virtual void post(std::function<void()> call) = 0;
};

class ListeningThread {
public:
    // Runs on the listening thread: its start (open, identify...), posting what it shows on
    // the way; false ends listening there.
    using Start = std::function<bool(HandOver&)>;
    // Runs on the listening thread: one pass's exchanges and step, with its acknowledgements.
    using Pass = std::function<Effects(const ListeningSettings&)>;
    // Runs on the window's thread: applies a batch; the settings of the next pass, or none to end.
    using Apply = std::function<std::optional<ListeningSettings>(const Effects&)>;
    // Runs on the window's thread once the thread is done.
    using Finished = std::function<void()>;

    ListeningThread(HandOver& handOver, ListeningSettings first, Start start, Pass pass, Apply apply,
                    Finished finished);
    // Waits for the thread; a thread waiting for its answer ends without another pass, and
    // what it posted and has not run yet does nothing.
    ~ListeningThread();
    ListeningThread(const ListeningThread&) = delete;
    ListeningThread& operator=(const ListeningThread&) = delete;

    // True until the thread's Finished call has run.
    bool running() const;

private:
    // Shared with the calls posted to the window's thread, which may outlive this object.
    struct Shared : HandOver, std::enable_shared_from_this<Shared> {
        explicit Shared(HandOver& ui) : ui(ui) {}
        void post(std::function<void()> call) override;
        HandOver& ui;
        std::mutex m;
        std::condition_variable answered;
        bool haveAnswer = false;
        std::optional<ListeningSettings> answer;
        bool quit = false;
        bool running = true;
    };
    void run();

    std::shared_ptr<Shared> shared_;
    ListeningSettings first_;
    Start start_;
    Pass pass_;
    Apply apply_;
    Finished finished_;
    std::thread thread_;
};

} // namespace zam::listening
