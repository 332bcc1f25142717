/*
 * Runs a listening job in rounds on a worker thread of its own. After start_, each round hands the
 * current settings to pass_ and posts the effects through the HandOver, where apply_ turns them
 * into the settings of the next round or into none, which ends the loop and posts finished_. The
 * worker sleeps between post and answer, so one round is under way at a time; the mutex in Shared
 * guards the flags and the answer that both sides use.
 */
#include "listening/listening_thread.h"

namespace zam::listening {

void ListeningThread::Shared::post(std::function<void()> call) {
    // A call that runs after its thread object has gone does nothing.
    ui.post([self = shared_from_this(), call = std::move(call)] {
        {
            std::lock_guard lock(self->m);
            if (self->quit) return;
        }
        call();
    });
}

ListeningThread::ListeningThread(HandOver& handOver, ListeningSettings first, Start start, Pass pass, Apply apply,
                                 Finished finished)
    : shared_(std::make_shared<Shared>(handOver)), first_(first), start_(std::move(start)), pass_(std::move(pass)),
      apply_(std::move(apply)), finished_(std::move(finished)) {
    thread_ = std::thread([this] { run(); });
}

ListeningThread::~ListeningThread() {
    {
        std::lock_guard lock(shared_->m);
        // Set under the mutex: otherwise the worker could test quit, miss the change and sleep
        // through the notify, and the join would hang.
        shared_->quit = true;
    }
    shared_->answered.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool ListeningThread::running() const {
    std::lock_guard lock(shared_->m);
    return shared_->running;
}

void ListeningThread::run() {
    Shared& s = *shared_;
    std::optional<ListeningSettings> settings = first_;
    if (!start_(s)) settings.reset();
    while (settings) {
        Effects effects = pass_(*settings);
        {
            std::lock_guard lock(s.m);
            if (s.quit) return;
            // Cleared before the post; cleared after it, an answer already given could be lost.
            s.haveAnswer = false;
        }
        s.post([this, effects = std::move(effects)] {
            auto next = apply_(effects);
            {
                std::lock_guard lock(shared_->m);
                shared_->answer = next;
                shared_->haveAnswer = true;
            }
            shared_->answered.notify_all();
        });
        std::unique_lock lock(s.m);
        s.answered.wait(lock, [&s] { return s.haveAnswer || s.quit; });
        if (s.quit) return;
        settings = s.answer;
    }
    s.post([this] {
        {
            std::lock_guard lock(shared_->m);
            shared_->running = false;
        }
        finished_();
    });
}

} // namespace zam::listening
