// Listening, TAX and VORP, at 9600 and 115200 bit/s against the simulator's 20 ms poll. In
// one run, beside one floor: the pass's own exchanges (TAX: 0x1007, 0x1006, then for each
// channel on the sync and 0x1008; VORP: 0x1001), each waiting for the instrument's next poll,
// replayed plainly through the port API of libVostCom.so over the same pseudo-terminal.
//
// - pass_over_floor: the module's pass (the mean time between two of its state requests in
//   the simulator's log) over the floor's, measured the same way. Goal: at most 1.2.
// - The tone's response: a level changed at a random moment (left tone on, patient-response
//   switch off: every pass writes), until the grid's cell holds the new text. grid_passes_max:
//   the most state requests that read the instrument after a change before its text was in
//   the grid; 1 when every change was in the grid by the end of the first pass that read it.
//   Goal: 1. A change just after a state request waits a pass for the next one, and on the
//   TAX its point then waits for that pass's error flag: delay_max_passes (the largest delay
//   in floor passes) lies near 1.65 there. apply_ms, apply_max_ms: from the pass's last reply
//   to the text in the grid (the hand-over to the window's thread).
// - The account of a pass: per exchange (c<code>_ms, the floor's f<code>_ms; 7fff is the
//   sync), the time from the end of the exchange before it to the end of its own: the wait for
//   the instrument's poll, the poll, the command and the reply on the wire. polls_per_pass:
//   the polls the pass's exchanges waited for (TAX with one channel on: six, the sync's
//   acknowledge poll and the ordinary poll after it, both let pass, among them);
//   missed_polls_per_pass: those beyond the poll each exchange goes at; host_ms: per pass, the
//   time from each poll's end to its command's last byte less the command's own bytes, the
//   only time that is neither a wait for the instrument nor wire time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "audiogram/data_grids.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "korva/sim/script.h"
#include "link/command_layer.h"
#include "link/vostcom_binding.h"
#include "listening/listening_control.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"
#include "vostcom/vipp_frame.hpp"
#include "vostcom/vostcom.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace sim = korva::sim;
namespace host = zam::host;
namespace lnk = zam::link;
namespace listening = zam::listening;

constexpr int16_t kPort = 1; // COM2
constexpr uint16_t kSync = 0x7FFF;
constexpr int kFloorPasses = 40;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The window's thread as the benchmark's own: it drains what the listening thread posts.
class Window : public listening::ListeningWindow, public listening::HandOver {
public:
    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(m_);
            calls_.push_back(std::move(call));
        }
        cv_.notify_all();
    }
    // Runs posted calls until `done` holds or `until` passes; whether it held.
    template <class Done>
    bool drain(Done done, Clock::time_point until) {
        while (!done()) {
            std::function<void()> call;
            {
                std::unique_lock lock(m_);
                if (!cv_.wait_until(lock, until, [this] { return !calls_.empty(); })) return done();
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
        return true;
    }

    void setListenButtonPressed(bool) override {}
    void setListenButtonImage(int32_t) override {}
    void setListenAnimation(bool) override {}
    int16_t shownTab() override { return 0; }
    void selectTab(int16_t) override {}
    void tickCurveTypeBox(int32_t, int16_t) override {}
    void showCurveMarker(int32_t, int16_t) override {}
    bool modalOpen() override { return false; }
    listening::HandOver& handOver() override { return *this; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

// The library's port API, loaded as any program would.
struct Api {
    void* h = ::dlopen(VOSTCOM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Api() {
        if (h) ::dlclose(h);
    }
    template <class F>
    F fn(const char* name) const { return reinterpret_cast<F>(::dlsym(h, name)); }
    decltype(&OpenPort) openPort = fn<decltype(&OpenPort)>("OpenPort");
    decltype(&ClosePort) closePort = fn<decltype(&ClosePort)>("ClosePort");
    decltype(&SendReady) sendReady = fn<decltype(&SendReady)>("SendReady");
    decltype(&SendCmdArray) sendCmdArray = fn<decltype(&SendCmdArray)>("SendCmdArray");
    decltype(&RspReady) rspReady = fn<decltype(&RspReady)>("RspReady");
    decltype(&GetRspArray) getRspArray = fn<decltype(&GetRspArray)>("GetRspArray");
};

// The floor: `passes` passes of the model's exchanges, plainly. False when one failed.
bool replayPasses(Api& api, int baud, bool vorp, int passes) {
    if (api.openPort(kPort, 0, baud, nullptr) != 0) return false;
    std::array<int16_t, lnk::kRecordDataWords + 2> record{};
    const auto send = [&](uint16_t code) {
        int32_t r;
        while ((r = api.sendReady(kPort, nullptr)) == VOSTCOM_NOT_YET) std::this_thread::yield();
        record.fill(0);
        record[0] = static_cast<int16_t>(code);
        return r == 0 && api.sendCmdArray(kPort, record.data()) == 0;
    };
    const auto exchange = [&](uint16_t code) {
        if (!send(code)) return false;
        int32_t r;
        while ((r = api.rspReady(kPort)) == VOSTCOM_NOT_YET) std::this_thread::yield();
        return r == 0 && api.getRspArray(kPort, record.data()) == 0;
    };
    bool ok = true;
    for (int i = 0; ok && i < passes; ++i) {
        if (vorp) {
            ok = exchange(0x1001);
            continue;
        }
        ok = exchange(0x1007) && exchange(0x1006);
        // Word 1 of the state: bit 0 the left channel on, bit 8 the right.
        const auto state = static_cast<uint16_t>(record[2 + 1]);
        for (uint16_t on : {uint16_t{0x0001}, uint16_t{0x0100}})
            if (ok && (state & on)) ok = send(kSync) && exchange(0x1008);
    }
    api.closePort(kPort);
    return ok;
}

Clock::time_point endOf(const sim::Command& c) {
    return c.answeredAt.time_since_epoch().count() ? c.answeredAt : c.receivedAt;
}

// Ten bits a byte.
double wireMs(size_t bytes, int baud) { return 10'000.0 * double(bytes) / baud; }

size_t frameBytes(const sim::Command& c) {
    return vipp::encodeFrame(vipp::CheckMode::Checksum, c.code, std::vector<uint16_t>(c.data.begin(), c.data.end()))
        .size();
}

// When the simulator read the command and so took the state it answers with: its receipt is
// stamped at the end of the command's wire time.
Clock::time_point readAt(const sim::Command& c, int baud) {
    return c.receivedAt - std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double, std::milli>(wireMs(frameBytes(c), baud)));
}

// The module's or the floor's passes as the simulator saw them, from the first state request
// of the log to the last.
struct Passes {
    double passMs = 0;       // mean time between two state requests
    double pollsPerPass = 0; // the polls each exchange waited for
    double missedPerPass = 0; // of them, the polls beyond the one each exchange goes at (three after a sync)
    double hostMs = 0;       // per pass: each poll's end to its command's last byte, less the command's bytes
    std::map<uint16_t, double> stepMs; // per exchange: the end of the one before to its own end

    Passes(const std::vector<sim::Command>& log, uint16_t request, int baud, std::chrono::milliseconds interval) {
        size_t first = log.size(), last = 0;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].code == request) {
                first = std::min(first, i);
                last = i;
            }
        if (first >= last) return;
        const double passes = [&] {
            double n = 0;
            for (size_t i = first; i < last; ++i) n += log[i].code == request;
            return n;
        }();
        passMs = ms(log[last].receivedAt - log[first].receivedAt) / passes;
        // A poll waits the interval after the line's last use: an answer's end, or the poll
        // that a sync went at.
        const double pollPeriod = double(interval.count()) + wireMs(vipp::kChecksumPoll.size(), baud);
        std::map<uint16_t, std::pair<double, int>> steps;
        double polls = 0, missed = 0, host = 0;
        for (size_t i = first + 1; i <= last; ++i) {
            const auto& c = log[i];
            const auto& before = log[i - 1];
            auto& [sum, count] = steps[c.code];
            sum += ms(endOf(c) - endOf(before));
            ++count;
            const bool afterSync = before.code == kSync && !before.answeredAt.time_since_epoch().count();
            const auto lineFree = afterSync ? before.lastPollAt : endOf(before);
            const double n = std::max(1.0, std::round(ms(c.lastPollAt - lineFree) / pollPeriod));
            polls += n;
            missed += std::max(0.0, n - (afterSync ? 3 : 1));
            host += std::max(0.0, ms(c.receivedAt - c.lastPollAt) - wireMs(frameBytes(c), baud));
        }
        for (const auto& [code, st] : steps) stepMs[code] = st.first / st.second;
        pollsPerPass = polls / passes;
        missedPerPass = missed / passes;
        hostMs = host / passes;
    }
};

std::string hex(uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", code);
    return text;
}

void BM_Listening(benchmark::State& state, sim::Model model) {
    const int baud = static_cast<int>(state.range(0));
    const bool vorp = model == sim::Model::Vorp;
    zam::testing::TempDir home, devices;
    zam::ui::ScriptedUi ui;
    ::setenv("ZAM_HOME", home.path().c_str(), 1);
    ::setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
    host::setModulePaths();
    lnk::setVostComPath(VOSTCOM_LIBRARY);
    host::instrumentPorts = {};
    host::instrumentPorts.audiometerPort = kPort;
    host::audiometerBaudRates.fill(baud);
    host::audiometerSettings = {};
    host::audiometerSettings.patientResponseDelayTime = 1;
    host::moduleFlags.reset();

    sim::Config c;
    c.portIndex = kPort;
    c.deviceDir = devices.path();
    c.baud = baud;
    c.pollInterval = std::chrono::milliseconds(20);
    sim::Simulator simulator(c);
    auto instrument = sim::attachModel(simulator, model);
    sim::RegisterBank& bank = vorp ? std::static_pointer_cast<sim::VorpAudiometer>(instrument)->registers()
                                   : std::static_pointer_cast<sim::TaxAudiometer>(instrument)->registers();
    // Left channel: 1000 Hz, 40 dB, tone, Phone; the VORP's r23 0x0080: no erase.
    bank.set(2, 1000);
    bank.set(3, 4000);
    bank.set(5, 1);
    if (vorp) bank.set(23, 0x0080);
    // The left tone on once listening has released the audiometer to its own panel.
    sim::Script::play(simulator, instrument,
                      sim::Script::parse(vorp ? "after 1 0x1002 set 0 0x0001\n" : "set 0 0x0001\n"));

    zam::audiogram::AudiogramDataGrids grids;
    grids.Audio_PrepareGrids();
    Window window;
    listening::ListeningTargets targets;
    targets.grids = &grids;
    listening::ListeningControl control(window, targets);
    const auto cell = [&] { return grids.CrvGrid1.TextMatrix(4, 1); };
    control.setListeningState(true);
    if (!window.drain([&] { return cell() == "40"; }, Clock::now() + std::chrono::seconds(30))) {
        state.SkipWithError("listening did not start");
        return;
    }
    simulator.clearCommands();
    const uint16_t request = vorp ? 0x1001 : 0x1006;

    struct Change {
        Clock::time_point at, inGrid;
    };
    std::vector<Change> changes;
    std::mt19937 random(12345);
    int level = 40;
    for (auto _ : state) {
        // A random moment within a pass or two.
        const auto moment = Clock::now() + std::chrono::microseconds(random() % 400'000);
        window.drain([] { return false; }, moment);
        level = level == 40 ? 45 : 40;
        const std::string text = std::to_string(level);
        const auto t0 = Clock::now();
        bank.set(3, static_cast<uint16_t>(level * 100));
        if (!window.drain([&] { return cell() == text; }, t0 + std::chrono::seconds(30))) {
            std::string why = control.loopRunning() ? "the level never reached the grid" : "listening ended";
            for (const auto& shown : ui.messages().shown) why += ": " + shown.text;
            state.SkipWithError(why.c_str());
            break;
        }
        changes.push_back({t0, Clock::now()});
    }
    const auto log = simulator.commands();
    control.setListeningState(false);
    window.drain([&] { return !control.loopRunning(); }, Clock::now() + std::chrono::seconds(30));
    lnk::callClosePort(kPort);

    // The floor, over the same pseudo-terminal.
    Api api;
    simulator.clearCommands();
    if (!api.h || !replayPasses(api, baud, vorp, kFloorPasses)) state.SkipWithError("the floor's replay failed");
    const Passes module(log, request, baud, c.pollInterval);
    const Passes floor(simulator.commands(), request, baud, c.pollInterval);

    double sum = 0, largest = 0, apply = 0, applyMax = 0;
    int mostPasses = 0;
    for (const Change& ch : changes) {
        const double d = ms(ch.inGrid - ch.at);
        sum += d;
        largest = std::max(largest, d);
        int passes = 0;
        Clock::time_point lastReply{};
        for (const auto& cmd : log) {
            if (cmd.code == request && readAt(cmd, baud) > ch.at && cmd.receivedAt < ch.inGrid) ++passes;
            if (cmd.answeredAt.time_since_epoch().count() && cmd.answeredAt <= ch.inGrid) lastReply = cmd.answeredAt;
        }
        mostPasses = std::max(mostPasses, passes);
        apply += ms(ch.inGrid - lastReply);
        applyMax = std::max(applyMax, ms(ch.inGrid - lastReply));
    }
    const double count = changes.empty() ? 1 : double(changes.size());
    state.counters["pass_ms"] = module.passMs;
    state.counters["floor_pass_ms"] = floor.passMs;
    state.counters["pass_over_floor"] = floor.passMs > 0 ? module.passMs / floor.passMs : 0;
    state.counters["polls_per_pass"] = module.pollsPerPass;
    state.counters["floor_polls_per_pass"] = floor.pollsPerPass;
    state.counters["missed_polls_per_pass"] = module.missedPerPass;
    state.counters["floor_missed_polls_per_pass"] = floor.missedPerPass;
    state.counters["host_ms"] = module.hostMs;
    state.counters["floor_host_ms"] = floor.hostMs;
    for (const auto& [code, step] : module.stepMs) state.counters["c" + hex(code) + "_ms"] = step;
    for (const auto& [code, step] : floor.stepMs) state.counters["f" + hex(code) + "_ms"] = step;
    state.counters["delay_mean_ms"] = sum / count;
    state.counters["delay_max_ms"] = largest;
    state.counters["delay_max_passes"] = floor.passMs > 0 ? largest / floor.passMs : 0;
    state.counters["grid_passes_max"] = mostPasses;
    state.counters["apply_ms"] = apply / count;
    state.counters["apply_max_ms"] = applyMax;

    ::unsetenv("VOSTCOM_DEVICE_DIR");
    ::unsetenv("ZAM_HOME");
}

BENCHMARK_CAPTURE(BM_Listening, Tax, sim::Model::Tax100)
    ->Arg(9600)->Arg(115200)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Listening, Vorp, sim::Model::Vorp)
    ->Arg(9600)->Arg(115200)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
