// Sending all six audiogram curves to a simulated MQ4 (sendAllAudiogramsToAnalyzer, from the
// call to its report) beside the same commands and records sent straight through the port API
// on the same port, at 9600 and 115200 bit/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "figures.h"
#include "audiogram/data_grids.h"
#include "host/paths.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "listening/analyzer_send.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace sim = korva::sim;
namespace lnk = zam::link;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Fills three columns in each of the two grids, which makes the six curves. All have the same 12
// values, rising from 15 to 70 in steps of 5.
struct FullAudiogram : zam::audiogram::AudiogramDataGrids {
    FullAudiogram() {
        // Comes before the cells are filled, because the loops below rely on the prepared layout
        // and its fixed rows.
        Audio_PrepareGrids();
        for (auto* grid : {&CrvGrid1, &CrvGrid2})
            for (int col : {1, 3, 4})
                for (int i = 1; i <= 12; ++i) grid->setTextMatrix(grid->FixedRows() + i, col, std::to_string(10 + 5 * i));
    }
};

// The commands in the order the instrument took them, idle packets left out.
std::vector<sim::Command> commandsOf(const sim::Simulator& s) {
    std::vector<sim::Command> out;
    for (auto& c : s.commands())
        if (c.code != 0) out.push_back(std::move(c));
    return out;
}

// Each command as the module sent it, with its reply read before the next goes.
void sendStraight(const std::vector<sim::Command>& commands, int port) {
    const auto& api = lnk::vostcom();
    // Two leading words for code and length, then the data. Both buffers are reused for all
    // commands, so words of a longer earlier command may remain behind the current length.
    std::vector<int16_t> record(2 + lnk::kRecordDataWords, 0), reply(2 + lnk::kRecordDataWords, 0);
    for (const auto& c : commands) {
        record[0] = static_cast<int16_t>(c.code);
        record[1] = static_cast<int16_t>(c.data.size());
        // Needs a command with at most kRecordDataWords words, since the buffer does not grow.
        std::copy(c.data.begin(), c.data.end(), record.begin() + 2);
        while (api.SendReady(port, nullptr) == VOSTCOM_NOT_YET) std::this_thread::yield();
        api.SendCmdArray(port, record.data());
        // No reply is read for the sync command, so the next one follows directly.
        if (c.code == lnk::kSyncCommand) continue;
        while (api.RspReady(port) == VOSTCOM_NOT_YET) std::this_thread::yield();
        // The content is not looked at; the reply is fetched only to complete the exchange, as the
        // timing needs.
        api.GetRspArray(port, reply.data());
    }
}

using zam::bench::median;

void BM_SendAllAudiogramsToMq4(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    zam::testing::TempDir home, devices;
    zam::ui::ScriptedUi ui;
    ::setenv("ZAM_HOME", home.path().c_str(), 1);
    ::setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
    zam::host::setModulePaths();
    lnk::setVostComPath(VOSTCOM_LIBRARY);
    // The rate must agree with the one given to the simulator below.
    zam::host::analyzerBaudRates.fill(baud);
    // These settings are global and outlive one run, so they are reset before the port is chosen
    // for the next baud rate.
    zam::host::instrumentPorts = {};
    zam::host::instrumentPorts.analyzerPort = 0;
    sim::Config config;
    config.deviceDir = devices.path();
    config.baud = baud;
    config.pollInterval = std::chrono::milliseconds(20);
    sim::Simulator mq4(config);
    sim::attachModel(mq4, sim::Model::Mq4);
    FullAudiogram grids;
    const zam::listening::AnalyzerSendTarget target{grids, [] {}};

    // One send by the module gives the commands that the straight path repeats.
    zam::listening::sendAllAudiogramsToAnalyzer(target);
    lnk::sendSyncCommand(0);
    // Taken once before the loop, so every iteration repeats the same list on the straight path.
    const std::vector<sim::Command> commands = commandsOf(mq4);
    const auto records = std::ranges::count_if(commands, [](const sim::Command& c) { return c.code == 9; });
    // Stops the benchmark before the timed loop, so that an incomplete send yields no figures.
    if (records != 6) state.SkipWithError("not six records");
    std::vector<double> module, plain;
    for (auto _ : state) {
        // Without this the reports of earlier sends would add up, and the check for exactly one
        // message below would fail from the second round on.
        ui.messages().shown.clear();
        const auto t0 = Clock::now();
        zam::listening::sendAllAudiogramsToAnalyzer(target);
        const auto t1 = Clock::now();
        if (ui.messages().shown.size() != 1) state.SkipWithError("no report");
        sendStraight(commands, 0);
        const auto t2 = Clock::now();
        module.push_back(seconds(t1 - t0));
        plain.push_back(seconds(t2 - t1));
        // Only the module's send counts as the benchmark's time; the straight send appears in the
        // counters alone.
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["commands"] = static_cast<double>(commands.size());
    state.counters["module_ms"] = median(module) * 1000;
    state.counters["straight_ms"] = median(plain) * 1000;
    // Above 1 the module is slower than the plain port calls: medians of 900 ms and 600 ms, for
    // example, would give 1.5.
    state.counters["ratio"] = median(module) / median(plain);
    // Closes the port while the simulator and its device directory still exist, as both go away at
    // the end of this function.
    lnk::callClosePort(0);
}
// An odd number of iterations gives the medians a true middle value.
BENCHMARK(BM_SendAllAudiogramsToMq4)
    ->ArgName("baud")
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
