#include "korva/sim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "pty.h"

namespace korva::sim {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Largest count a frame from the driver can carry (its largest buffer); a
// larger one is line noise, not a frame.
constexpr size_t kMaxCount = 9999;

// A byte as a receiver at the wrong rate would see it. Never FF or FA, so a
// garbled stream never passes for a poll and the driver counts bad bytes.
uint8_t garble(uint8_t b, size_t i) {
    auto g = static_cast<uint8_t>((b * 0x9D) ^ 0x5A ^ (i * 0x3B));
    return (g == 0xFF || g == 0xFA) ? 0x7E : g;
}

} // namespace

struct Simulator::State {
    explicit State(const Config& c)
        : portIndex(c.portIndex),
          pty(c.deviceDir / ("COM" + std::to_string(c.portIndex + 1)), c.baud, c.takeOver),
          mode(c.mode), baud(c.baud), pollIntervalMs(c.pollInterval.count()), pacing(c.pacing),
          ackPollAfterSync(c.ackPollAfterSync), silent(c.silent), identity(c.identity) {
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~State() {
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void wake() const {
        uint64_t one = 1;
        [[maybe_unused]] auto r = ::write(wakeFd, &one, sizeof one);
    }

    const int portIndex;
    Pty pty;                 // fd used by the thread only; closing is under ptyMutex
    mutable std::mutex ptyMutex;
    int wakeFd = -1;

    std::atomic<Mode> mode;
    std::atomic<int> baud;
    std::atomic<int64_t> pollIntervalMs;
    std::atomic<bool> pacing;
    std::atomic<bool> ackPollAfterSync;
    std::atomic<bool> silent;
    std::atomic<Clock::rep> silentUntil{0}; // steady-clock ticks; no polls or answers before it
    std::atomic<Clock::rep> stallUntil{0};  // steady-clock ticks; the next send stops until then
    std::atomic<uint16_t> tooLongCount{0xFFFF};
    std::atomic<int64_t> quietMs{3000};
    std::atomic<bool> stop{false};
    std::atomic<bool> hangUpRequested{false};
    std::atomic<bool> hungUp{false};
    std::atomic<uint64_t> badFrames{0};
    std::atomic<uint64_t> garbledBytes{0};

    mutable std::mutex m; // guards what follows
    mutable std::condition_variable changed;
    Identity identity;
    std::map<uint16_t, Handler> handlers;
    std::deque<Fault> faults;
    std::map<uint16_t, std::deque<AimedFault>> aimedFaults;
    std::vector<uint8_t> noise;
    std::vector<Command> log;
    uint64_t logCleared = 0; // commands logged before log[0]
    uint64_t polls = 0;
    bool closed = false; // the pty is closed after a hang-up
    std::set<uint16_t> closedGates;
    int heldAt = -1; // the code of the command that waits at a gate
    std::shared_ptr<Simulator::Watcher> watcher;
    Simulator* owner = nullptr;

    std::thread thread;
};

namespace {

// The simulator's thread: polls, frame assembly, answers and faults.
class Engine {
public:
    explicit Engine(Simulator::State& s) : s_(s) {}

    void run() {
        lineFreeAt_ = quietUntil_ = Clock::now();
        lineUsed_ = false;
        while (!s_.stop.load()) {
            if (s_.hangUpRequested.load()) {
                hangUp();
                return;
            }
            tick();
            auto now = Clock::now();
            const bool silent = silentNow(now);
            if (silent) {
                rx_.clear();
            } else if (rx_.empty() && now >= nextPoll()) {
                // An instrument hears a frame that is on the line before it polls again: a
                // thread that woke late reads what came meanwhile instead of polling over it.
                if (inputWaiting()) {
                    waitAndRead(milliseconds(0));
                    continue;
                }
                sendPoll();
                continue;
            }
            if (!rx_.empty() && now - lastRx_ > partialTimeout()) {
                rx_.clear();
                s_.badFrames.fetch_add(1);
            }
            // While silent no poll is due; the wake-up ends the wait when that changes.
            auto wait = silent ? Clock::duration(milliseconds(20))
                               : std::min<Clock::duration>(milliseconds(20), std::max<Clock::duration>(nextPoll() - now, {}));
            waitAndRead(std::chrono::duration_cast<milliseconds>(wait) + milliseconds(1));
        }
    }

private:
    std::shared_ptr<Simulator::Watcher> watcher() const {
        std::lock_guard lock(s_.m);
        return s_.watcher;
    }
    void tick() {
        if (auto w = watcher()) w->tick(*s_.owner, Clock::now());
    }
    void handled(const Command& cmd) {
        if (auto w = watcher()) w->handled(*s_.owner, cmd);
    }
    // Holds the answer while the command's gate is closed; false when the simulator stops or
    // hangs up meanwhile.
    bool passGate(uint16_t code) {
        std::unique_lock lock(s_.m);
        if (!s_.closedGates.contains(code)) return true;
        s_.heldAt = code;
        s_.changed.notify_all();
        while (s_.closedGates.contains(code) && !s_.stop.load() && !s_.hangUpRequested.load())
            s_.changed.wait_for(lock, milliseconds(20));
        s_.heldAt = -1;
        return !s_.stop.load() && !s_.hangUpRequested.load();
    }

    Mode mode() const { return s_.mode.load(); }
    bool silentNow(Clock::time_point now) const {
        return s_.silent.load() || now.time_since_epoch().count() < s_.silentUntil.load();
    }
    // Ten bits a byte; in nanoseconds, since whole microseconds run fast at the higher rates.
    Clock::duration charTime() const { return std::chrono::nanoseconds(10'000'000'000LL / std::max(1, s_.baud.load())); }
    Clock::duration partialTimeout() const { return std::max<Clock::duration>(milliseconds(100), charTime() * 20); }
    Clock::duration interval() const { return milliseconds(s_.pollIntervalMs.load()); }

    void hangUp() {
        // Gone before the line drops, so whoever sees the drop sees hungUp().
        s_.hungUp.store(true);
        {
            std::lock_guard lock(s_.ptyMutex);
            s_.pty.close();
        }
        std::lock_guard lock(s_.m); // so a waiter cannot miss the news
        s_.closed = true;
        s_.changed.notify_all();
    }

    bool inputWaiting() const {
        pollfd fd{s_.pty.fd(), POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
    }

    void waitAndRead(milliseconds wait) {
        pollfd fds[2] = {{s_.pty.fd(), POLLIN, 0}, {s_.wakeFd, POLLIN, 0}};
        int n = ::poll(fds, 2, static_cast<int>(wait.count()));
        if (n <= 0) return;
        if (fds[1].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] auto r = ::read(s_.wakeFd, &v, sizeof v);
        }
        if (fds[0].revents & POLLIN) {
            uint8_t buf[4096];
            ssize_t got = ::read(s_.pty.fd(), buf, sizeof buf);
            if (got > 0) received({buf, static_cast<size_t>(got)});
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Nobody has the port open: nothing to hear until someone does.
            rx_.clear();
            pollfd wake{s_.wakeFd, POLLIN, 0};
            ::poll(&wake, 1, 5);
        }
    }

    bool mismatched() const {
        int line = s_.pty.lineBaud();
        return line != 0 && line != s_.baud.load();
    }

    void received(std::span<const uint8_t> bytes) {
        auto now = Clock::now();
        if (silentNow(now)) return;
        if (mismatched()) {
            // At the wrong rate the frame is noise to the instrument.
            s_.garbledBytes.fetch_add(bytes.size());
            rx_.clear();
            return;
        }
        bool pacing = s_.pacing.load();
        for (uint8_t b : bytes) {
            if (s_.hangUpRequested.load()) return;
            // With pacing, a byte is in only when its wire time has passed.
            rxClock_ = pacing ? std::max(rxClock_, now) + charTime() : now;
            lastRx_ = now;
            rx_.push_back(b);
            auto r = vipp::decodeFrame(mode(), rx_, kMaxCount);
            if (r.status == vipp::DecodeStatus::TooLong) {
                rx_.clear();
                s_.badFrames.fetch_add(1);
            } else if (r.status == vipp::DecodeStatus::Complete) {
                bool idle = std::ranges::equal(rx_, vipp::kSyncFrame);
                rx_.clear();
                onFrame(std::move(r.frame), idle);
            }
        }
    }

    void onFrame(vipp::Frame frame, bool idle) {
        Mode m = mode();
        if (!frame.checkOk && !idle) {
            s_.badFrames.fetch_add(1);
            return; // a frame we cannot trust gets no answer
        }
        // An idle packet carries the sum whatever the mode.
        Command cmd{frame.code, std::move(frame.data), idle ? Mode::Checksum : m, rxClock_, lastPollEnd_, {}};
        logged_ = log(cmd);
        if (cmd.code == vipp::kSyncCode && cmd.data.empty() && cmd.mode == Mode::Checksum) {
            // Sync or idle packet: never answered; a sync may be acknowledged by the next poll.
            ackPollDue_ = m == Mode::Checksum && s_.ackPollAfterSync.load();
            handled(cmd);
            return;
        }
        if (!passGate(cmd.code)) return;
        answer(cmd, m);
        handled(cmd);
    }

    // Returns the command's number in the log, cleared ones counted.
    uint64_t log(const Command& cmd) {
        std::lock_guard lock(s_.m);
        s_.log.push_back(cmd);
        s_.changed.notify_all();
        return s_.logCleared + s_.log.size() - 1;
    }

    void noteAnswered(uint64_t entry, Clock::time_point at) {
        std::lock_guard lock(s_.m);
        if (entry >= s_.logCleared && entry - s_.logCleared < s_.log.size()) s_.log[entry - s_.logCleared].answeredAt = at;
        s_.changed.notify_all();
    }

    void answer(const Command& cmd, Mode m) {
        std::optional<Fault> fault;
        Handler handler;
        {
            std::lock_guard lock(s_.m);
            if (auto aimed = s_.aimedFaults.find(cmd.code); aimed != s_.aimedFaults.end() && !aimed->second.empty()) {
                AimedFault a = aimed->second.front();
                aimed->second.pop_front();
                if (a == AimedFault::Silence) {
                    s_.silent.store(true);
                    return;
                }
                fault = a == AimedFault::Refused ? Fault::Illegal : a == AimedFault::Nak ? Fault::Nak : Fault::NoResponse;
            } else if (!s_.faults.empty()) {
                fault = s_.faults.front();
                s_.faults.pop_front();
            }
            if (auto it = s_.handlers.find(cmd.code); it != s_.handlers.end()) handler = it->second;
        }
        if (fault == Fault::HangUp) {
            s_.hangUpRequested.store(true);
            return;
        }
        std::optional<Reply> reply;
        if (fault == Fault::Nak) {
            reply = Reply{vipp::kNakCode, {}};
        } else if (fault == Fault::Illegal) {
            reply = Reply{vipp::kIllegalCode, {}};
        } else if (fault != Fault::NoResponse && fault != Fault::TwoPolls) {
            reply = handler ? handler(cmd) : Reply{vipp::kIllegalCode, {}};
        }

        std::vector<uint8_t> out;
        // A poll in place of a response is always the six-byte form: the driver reads it as a frame.
        if (fault == Fault::PollInPlace || fault == Fault::TwoPolls) out.assign(vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
        if (fault == Fault::TwoPolls) out.insert(out.end(), vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
        // Two polls end the driver's exchange by themselves; silence needs the quiet time.
        bool unanswered = !reply && fault != Fault::TwoPolls;
        if (reply) {
            auto frame = vipp::encodeFrame(m, reply->code, reply->data);
            if (fault == Fault::BadCheckWord) {
                frame[frame.size() - 2] ^= 0x5A;
            } else if (fault == Fault::LostByte) {
                frame.erase(frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2));
            } else if (fault == Fault::TooLongCount) {
                uint16_t c = s_.tooLongCount.load();
                frame[2] = static_cast<uint8_t>(c & 0xFF);
                frame[3] = static_cast<uint8_t>(c >> 8);
            } else if (fault == Fault::Truncated) {
                frame.resize(4);
                unanswered = true;
            }
            out.insert(out.end(), frame.begin(), frame.end());
        }
        auto endTime = transmit(out, rxClock_);
        if (!out.empty()) noteAnswered(logged_, Clock::now());
        lineFreeAt_ = endTime;
        lineUsed_ = true;
        quietUntil_ = unanswered ? endTime + milliseconds(s_.quietMs.load()) : endTime;
    }

    void sendPoll() {
        std::vector<uint8_t> out;
        {
            std::lock_guard lock(s_.m);
            out.swap(s_.noise);
        }
        // The acknowledge poll exists only in checksum mode: a switch to CRC
        // mode since the sync drops it.
        const bool ack = ackPollDue_ && mode() == Mode::Checksum;
        ackPollDue_ = false;
        if (ack) {
            out.insert(out.end(), vipp::kAckPoll.begin(), vipp::kAckPoll.end());
        } else if (mode() == Mode::Crc) {
            out.insert(out.end(), vipp::kCrcPoll.begin(), vipp::kCrcPoll.end());
        } else {
            out.insert(out.end(), vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
        }
        auto endTime = transmit(out, Clock::now());
        lastPollEnd_ = endTime;
        {
            std::lock_guard lock(s_.m);
            ++s_.polls;
            s_.changed.notify_all();
        }
        lineFreeAt_ = endTime;
        lineUsed_ = true;
    }

    // Sends bytes as the line would carry them; returns when the last one is through: at the
    // end of its wire time, or later when this thread got to write it later. The time until
    // the next poll counts from there, as an instrument's own timer does, so a thread that woke
    // late does not leave the computer less than an interval to answer.
    Clock::time_point transmit(std::vector<uint8_t> bytes, Clock::time_point notBefore) {
        if (mismatched()) {
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = garble(bytes[i], i);
            s_.garbledBytes.fetch_add(bytes.size());
        }
        if (!s_.pacing.load()) {
            writeAll(bytes);
            return Clock::now();
        }
        auto start = std::max(Clock::now(), notBefore);
        if (!sleepUntil(start)) return start;
        auto tc = charTime();
        size_t sent = 0;
        while (sent < bytes.size() && !s_.stop.load() && !s_.hangUpRequested.load()) {
            // Every byte whose wire time is over goes out now.
            auto due = static_cast<size_t>((Clock::now() - start) / tc);
            due = std::min(due, bytes.size());
            if (due > sent) {
                if (!writeAll(std::span(bytes).subspan(sent, due - sent))) break;
                sent = due;
                if (const auto until = s_.stallUntil.exchange(0)) sleepUntil(Clock::time_point(Clock::duration(until)));
            } else {
                std::this_thread::sleep_until(start + tc * static_cast<int64_t>(sent + 1));
            }
        }
        return std::max(start + tc * static_cast<int64_t>(bytes.size()), Clock::now());
    }

    // Waits for a long line backlog to clear, but not past a stop or a hang-up; false then.
    bool sleepUntil(Clock::time_point t) const {
        while (Clock::now() < t) {
            if (s_.stop.load() || s_.hangUpRequested.load()) return false;
            std::this_thread::sleep_until(std::min(t, Clock::now() + milliseconds(10)));
        }
        return true;
    }

    // False when the bytes cannot go (no reader, queue full): a line drops them.
    bool writeAll(std::span<const uint8_t> bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(s_.pty.fd(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes = bytes.subspan(static_cast<size_t>(n));
        }
        return true;
    }

    Simulator::State& s_;
    std::vector<uint8_t> rx_;
    Clock::time_point rxClock_{};
    Clock::time_point lastRx_{};
    // The first poll goes at once; each later one an interval after the last
    // poll or answer, outside a quiet time. Worked out at each look, so that
    // a new interval counts from the last one at once.
    Clock::time_point nextPoll() const { return lineUsed_ ? std::max(lineFreeAt_ + interval(), quietUntil_) : quietUntil_; }
    Clock::time_point lineFreeAt_{};
    Clock::time_point quietUntil_{};
    bool lineUsed_ = false;
    Clock::time_point lastPollEnd_{};
    bool ackPollDue_ = false;
    uint64_t logged_ = 0;
};

std::vector<uint16_t> identityWords(const Identity& id) {
    return {id.version,
            static_cast<uint16_t>(id.identityS & 0xFFFF), static_cast<uint16_t>(id.identityS >> 16),
            static_cast<uint16_t>(id.identityC & 0xFFFF), static_cast<uint16_t>(id.identityC >> 16),
            id.machineType, 0, id.subModel};
}

} // namespace

Simulator::Simulator(Config config) : state_(std::make_unique<State>(config)) {
    State* s = state_.get(); // the handlers live in the state they read
    s->owner = this;
    state_->handlers[28] = [s](const Command&) {
        std::lock_guard lock(s->m);
        return std::optional<Reply>(Reply{28, identityWords(s->identity)});
    };
    state_->handlers[33] = [](const Command& c) { return std::optional<Reply>(Reply{33, c.data}); };
    state_->handlers[vipp::kSyncCode] = [](const Command&) { return std::optional<Reply>(Reply{vipp::kSyncCode, {}}); };
    state_->thread = std::thread([s] { Engine(*s).run(); });
    // An instrument keeps its own time whatever else the computer runs: the
    // thread is made time-critical where the system allows it, as the driver's
    // port thread is; elsewhere it keeps the normal priority.
    sched_param sp{};
    sp.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(state_->thread.native_handle(), SCHED_FIFO, &sp);
}

Simulator::~Simulator() {
    state_->stop.store(true);
    state_->wake();
    state_->thread.join();
}

int Simulator::portIndex() const { return state_->portIndex; }

std::filesystem::path Simulator::devicePath() const {
    std::lock_guard lock(state_->ptyMutex);
    return state_->pty.link();
}

void Simulator::setMode(Mode mode) { state_->mode.store(mode); }
Mode Simulator::mode() const { return state_->mode.load(); }
void Simulator::setBaud(int baud) { state_->baud.store(baud); }
int Simulator::baud() const { return state_->baud.load(); }

int Simulator::lineBaud() const {
    std::lock_guard lock(state_->ptyMutex);
    return state_->pty.lineBaud();
}

void Simulator::setPollInterval(std::chrono::milliseconds interval) { state_->pollIntervalMs.store(interval.count()); }
void Simulator::setPacing(bool on) { state_->pacing.store(on); }
void Simulator::setAckPollAfterSync(bool on) { state_->ackPollAfterSync.store(on); }

void Simulator::setIdentity(const Identity& identity) {
    std::lock_guard lock(state_->m);
    state_->identity = identity;
}

Identity Simulator::identity() const {
    std::lock_guard lock(state_->m);
    return state_->identity;
}

void Simulator::setHandler(uint16_t code, Handler handler) {
    std::lock_guard lock(state_->m);
    state_->handlers[code] = std::move(handler);
}

void Simulator::removeHandler(uint16_t code) {
    std::lock_guard lock(state_->m);
    state_->handlers.erase(code);
}

void Simulator::addFault(Fault fault, int times) {
    std::lock_guard lock(state_->m);
    for (int i = 0; i < times; ++i) state_->faults.push_back(fault);
}

void Simulator::aimFault(uint16_t code, AimedFault fault, int times) {
    std::lock_guard lock(state_->m);
    for (int i = 0; i < times; ++i) state_->aimedFaults[code].push_back(fault);
}

void Simulator::clearFaults() {
    std::lock_guard lock(state_->m);
    state_->faults.clear();
    state_->aimedFaults.clear();
}

void Simulator::setTooLongCount(uint16_t count) { state_->tooLongCount.store(count); }
void Simulator::setQuietTime(std::chrono::milliseconds quiet) { state_->quietMs.store(quiet.count()); }

void Simulator::injectNoise(std::vector<uint8_t> bytes) {
    {
        std::lock_guard lock(state_->m);
        state_->noise.insert(state_->noise.end(), bytes.begin(), bytes.end());
    }
    state_->wake();
}

void Simulator::setSilent(bool on) {
    state_->silent.store(on);
    state_->wake();
}

bool Simulator::silent() const { return state_->silent.load(); }

void Simulator::silenceFor(std::chrono::milliseconds duration) {
    state_->silentUntil.store((Clock::now() + duration).time_since_epoch().count());
    state_->wake();
}

void Simulator::stallNextSend(std::chrono::steady_clock::time_point until) {
    state_->stallUntil.store(until.time_since_epoch().count());
}

void Simulator::hangUp() {
    state_->hangUpRequested.store(true);
    state_->wake();
    if (std::this_thread::get_id() == state_->thread.get_id()) return; // a handler: the loop sees it next
    std::unique_lock lock(state_->m);
    state_->changed.wait_for(lock, std::chrono::seconds(5), [&] { return state_->closed; });
}

bool Simulator::hungUp() const { return state_->hungUp.load(); }

void Simulator::closeGate(uint16_t code) {
    std::lock_guard lock(state_->m);
    state_->closedGates.insert(code);
}

void Simulator::openGate(uint16_t code) {
    std::lock_guard lock(state_->m);
    state_->closedGates.erase(code);
    state_->changed.notify_all();
}

bool Simulator::waitAtGate(uint16_t code, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->m);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->heldAt == code; });
}

void Simulator::setWatcher(std::shared_ptr<Watcher> watcher) {
    std::lock_guard lock(state_->m);
    state_->watcher = std::move(watcher);
}

std::vector<Command> Simulator::commands() const {
    std::lock_guard lock(state_->m);
    return state_->log;
}

void Simulator::clearCommands() {
    std::lock_guard lock(state_->m);
    state_->logCleared += state_->log.size();
    state_->log.clear();
}

std::optional<Command> Simulator::waitForCommand(uint16_t code, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->m);
    std::optional<Command> found;
    state_->changed.wait_for(lock, timeout, [&] {
        auto it = std::find_if(state_->log.begin(), state_->log.end(), [&](const Command& c) { return c.code == code; });
        if (it != state_->log.end()) found = *it;
        return found.has_value();
    });
    return found;
}

bool Simulator::waitForCommands(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->m);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->log.size() >= count; });
}

uint64_t Simulator::pollsSent() const {
    std::lock_guard lock(state_->m);
    return state_->polls;
}

bool Simulator::waitForPolls(uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->m);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->polls >= count; });
}

uint64_t Simulator::badFrames() const { return state_->badFrames.load(); }
uint64_t Simulator::garbledBytes() const { return state_->garbledBytes.load(); }

} // namespace korva::sim
