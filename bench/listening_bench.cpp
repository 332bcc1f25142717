// Listening's delay: from a level change on the simulated audiometer, at a random moment, to
// the grid model's cell holding the new text, at 9600 and 115200 bit/s, for the TAX (left tone
// on, patient-response switch off: every pass writes) and the VORP. Beside it, in the same run:
// P, the mean time between two state requests in the simulator's log, and W, the wire time of
// one state exchange (poll, command and response bytes at the baud). The largest delay should
// stay within 1.2 x (P + W): a change waits at most for the pass under way to end, and is read
// by the next.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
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

namespace {

using Clock = std::chrono::steady_clock;
namespace sim = korva::sim;
namespace host = zam::host;
namespace lnk = zam::link;
namespace listening = zam::listening;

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

void BM_ListeningDelay(benchmark::State& state, sim::Model model) {
    const int baud = static_cast<int>(state.range(0));
    const bool vorp = model == sim::Model::Vorp;
    zam::testing::TempDir home, devices;
    zam::ui::ScriptedUi ui;
    ::setenv("ZAM_HOME", home.path().c_str(), 1);
    ::setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
    host::setModulePaths();
    lnk::setVostComPath(VOSTCOM_LIBRARY);
    host::instrumentPorts = {};
    host::instrumentPorts.audiometerPort = 1;
    host::audiometerBaudRates.fill(baud);
    host::audiometerSettings = {};
    host::audiometerSettings.patientResponseDelayTime = 1;
    host::moduleFlags.reset();

    sim::Config c;
    c.portIndex = 1;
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

    std::mt19937 random(12345);
    std::vector<double> delays;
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
            state.SkipWithError("the level never reached the grid");
            break;
        }
        delays.push_back(ms(Clock::now() - t0));
    }

    // P: the mean time between two state requests in this run's log.
    std::vector<Clock::time_point> at;
    for (const auto& cmd : simulator.commands())
        if (cmd.code == request) at.push_back(cmd.receivedAt);
    const double p = at.size() > 1 ? ms(at.back() - at.front()) / double(at.size() - 1) : 0;
    // W: a poll, the request and its reply on the wire, ten bits a byte.
    const size_t bytes = vipp::kChecksumPoll.size() + vipp::encodeFrame(vipp::CheckMode::Checksum, request, {}).size() +
                         vipp::encodeFrame(vipp::CheckMode::Checksum, request,
                                           std::vector<uint16_t>(vorp ? 26 : 15, 0)).size();
    const double w = 1000.0 * 10.0 * double(bytes) / baud;
    double sum = 0, largest = 0;
    for (double d : delays) {
        sum += d;
        largest = std::max(largest, d);
    }
    state.counters["P_ms"] = p;
    state.counters["W_ms"] = w;
    state.counters["mean_ms"] = delays.empty() ? 0 : sum / double(delays.size());
    state.counters["max_ms"] = largest;
    state.counters["max_over_P_plus_W"] = p + w > 0 ? largest / (p + w) : 0;

    control.setListeningState(false);
    window.drain([&] { return !control.loopRunning(); }, Clock::now() + std::chrono::seconds(30));
    lnk::callClosePort(1);
    ::unsetenv("VOSTCOM_DEVICE_DIR");
    ::unsetenv("ZAM_HOME");
}

BENCHMARK_CAPTURE(BM_ListeningDelay, Tax, sim::Model::Tax100)
    ->Arg(9600)->Arg(115200)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListeningDelay, Vorp, sim::Model::Vorp)
    ->Arg(9600)->Arg(115200)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
