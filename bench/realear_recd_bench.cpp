// RECD: StartRECDtest on a simulated MQ7 (versions 221 and 222) from the call until the values
// are stored, with the steady clock, against the same commands replayed from the simulator's log
// straight through the port API with the same waits. Report the ratio of the two per version and
// baud (115200, and 9600 beside it).
#include "audiogram/real_ear_values.h"
#include "host/error_report.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "realear/recd.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

namespace sim = korva::sim;
constexpr int16_t kPort = 2; // COM3

struct Rig {
    zam::testing::TempDir dir;
    std::unique_ptr<sim::Simulator> simulator;
    std::shared_ptr<sim::Mq7> mq7;
    zam::ui::ScriptedUi ui;

    Rig(uint16_t version, int baud) {
        ::setenv("VOSTCOM_DEVICE_DIR", dir.path().c_str(), 1);
        zam::link::setVostComPath(VOSTCOM_LIBRARY);
        sim::Config c;
        c.deviceDir = dir.path();
        c.portIndex = kPort;
        c.baud = baud;
        c.pollInterval = std::chrono::milliseconds(20);
        simulator = std::make_unique<sim::Simulator>(c);
        mq7 = std::static_pointer_cast<sim::Mq7>(sim::attachModel(*simulator, sim::Model::Mq7));
        auto id = simulator->identity();
        id.version = version;
        simulator->setIdentity(id);
        zam::host::instrumentPorts = {};
        zam::host::instrumentPorts.analyzerPort = kPort;
        zam::host::autoBaudSearch = false;
        zam::host::analyzerBaudRates.fill(baud);
    }
    ~Rig() { zam::link::callClosePort(kPort); }
    void fresh() { mq7->setState({}); }
};

// The module's run; false when the values were not stored.
bool measure() {
    zam::audiogram::RealEarValues v;
    v.RECDValues[0].fill(999);
    zam::realear::StartRECDtest(v, 0, {});
    return v.RECDValues[0][0] != 999;
}

void BM_StartRECDtest(benchmark::State& state) {
    Rig rig(static_cast<uint16_t>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        rig.fresh();
        state.ResumeTiming();
        if (!measure()) state.SkipWithError("no values stored");
    }
}

// One logged command and what the module did around it.
struct Step {
    std::vector<int16_t> record; // code, count, data
    bool read = false;
    double waitAfter = 0; // seconds
};

std::vector<Step> replayScript(const std::vector<sim::Command>& log, bool version222) {
    std::vector<Step> steps;
    int identifies = 0;
    for (const auto& c : log) {
        Step s;
        s.record.push_back(static_cast<int16_t>(c.code));
        s.record.push_back(static_cast<int16_t>(c.data.size()));
        for (uint16_t w : c.data) s.record.push_back(static_cast<int16_t>(w));
        const uint16_t code = c.code;
        s.read = code == 60 || code == 105 || code == 143 || code == 113 || code == 25 || code == 21 ||
                 (code == 28 && ++identifies == 2);
        steps.push_back(std::move(s));
    }
    // The waits: around the ear command, and after the sync that follows the last 16.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].record[0] == 75) {
            if (i > 0) steps[i - 1].waitAfter = 1;
            if (i + 1 < steps.size()) steps[i + 1].waitAfter = 1;
        }
    for (size_t i = steps.size(); i-- > 0;)
        if (steps[i].record[0] == 16) {
            if (i + 1 < steps.size()) steps[i + 1].waitAfter = version222 ? 1 : 5;
            break;
        }
    return steps;
}

void BM_Replay(benchmark::State& state) {
    Rig rig(static_cast<uint16_t>(state.range(0)), static_cast<int>(state.range(1)));
    rig.simulator->clearCommands();
    if (!measure()) state.SkipWithError("no values stored");
    const auto steps = replayScript(rig.simulator->commands(), state.range(0) >= 222);
    zam::link::callClosePort(kPort);
    namespace link = zam::link;
    for (auto _ : state) {
        state.PauseTiming();
        rig.fresh();
        state.ResumeTiming();
        if (link::callOpenPort(kPort, 0, static_cast<int32_t>(state.range(1))) != 0) state.SkipWithError("no port");
        link::callSetNoPollTimeout(kPort, 5000);
        for (const auto& s : steps) {
            std::array<int16_t, link::kRecordDataWords + 2> record{};
            std::copy(s.record.begin(), s.record.end(), record.begin());
            if (link::waitSendReady(kPort) == 0) link::callSendCmdArray(kPort, record.data());
            if (s.read && link::waitRspReady(kPort) == 0) link::callGetRspArray(kPort, record.data());
            if (s.waitAfter > 0) link::waitSeconds(static_cast<float>(s.waitAfter));
        }
        state.PauseTiming();
        link::callClosePort(kPort);
        state.ResumeTiming();
    }
}

void arguments(benchmark::internal::Benchmark* b) {
    for (int64_t baud : {115200, 9600})
        for (int64_t version : {221, 222}) b->Args({version, baud});
    b->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_StartRECDtest)->Apply(arguments);
BENCHMARK(BM_Replay)->Apply(arguments);

} // namespace
