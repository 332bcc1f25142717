// RECD: StartRECDtest on a simulated MQ7 (versions 221 and 222) from the call until the values
// are stored, with the steady clock, against the measurement's own exchanges made plainly
// straight through the port API: the identification, the opening of the analyzer port and the
// steps of the measurement, each command as the measurement prescribes it, the replies read
// where it reads them, the paths chosen by what the analyzer answers, and only the waits the
// measurement gives (1 s around the ear and before the block read, 5 s after the average
// check), through the same wait. Both run in each iteration; the counters give the ratio per
// version and baud (115200, and 9600 beside it), and how often the module sent the same
// commands as the plain run (the simulator's log of each, syncs included).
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

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace sim = korva::sim;
namespace link = zam::link;
using Clock = std::chrono::steady_clock;
constexpr int16_t kPort = 2; // COM3

struct Rig {
    zam::testing::TempDir dir;
    std::unique_ptr<sim::Simulator> simulator;
    std::shared_ptr<sim::Mq7> mq7;
    zam::ui::ScriptedUi ui;
    int baud;

    Rig(uint16_t version, int baudRate) : baud(baudRate) {
        ::setenv("VOSTCOM_DEVICE_DIR", dir.path().c_str(), 1);
        link::setVostComPath(VOSTCOM_LIBRARY);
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
    ~Rig() { link::callClosePort(kPort); }
    // The analyzer as it was, the port closed and the log empty: each run starts alike.
    void fresh() {
        link::callClosePort(kPort);
        ui.messages().shown.clear();
        mq7->setState({});
        mq7->setScreen({}); // the main screen: each run sets the audiometer screen
        simulator->clearCommands();
    }
};

// The module's run for the right ear; false when the values were not stored.
bool moduleRun() {
    zam::audiogram::RealEarValues v;
    v.RECDValues[0].fill(999);
    zam::realear::StartRECDtest(v, 0, {});
    return v.RECDValues[0][0] != 999;
}

// The same measurement made plainly: each exchange is one send and, where the measurement
// reads its reply, one read; nothing else goes out and nothing else is waited for.
class PlainRun {
public:
    explicit PlainRun(int baud) : baud_(baud) {}

    // True when ten readings were taken.
    bool run() {
        // Identification: the port opened with its sync, the identify command twice, the
        // second reply read; then the analyzer port opened with its sync.
        open();
        send(28);
        const auto id = ask(28);
        const int16_t version = id[0];
        if (id[5] != 35) return false;
        open();
        const int16_t offset = version == 220 ? 1 : 0;

        // Steps 2 and 3: the screen, read twice; the audiometer screen set unless shown.
        ask(60);
        const auto screen = ask(60);
        if (screen[0] != 25 || screen[1] != 0) send(59, {25, 0});
        // Step 4: the ear, between syncs and waits of 1 s.
        sync();
        wait(1);
        send(75, {1});
        sync();
        wait(1);
        // Steps 5 to 8: the output device, then the commands before the curve.
        const auto device = ask(105);
        if (device[1] != 2 && device[1] != 3) send(106, {device[0], 3});
        send(0, {0});
        send(52, {0});
        send(4, {0});
        ask(143);
        sync();
        // Steps 9 to 11: the RECD curve.
        send(62, {1});
        bool selected = false;
        for (int i = 0; i < 21 && !selected; ++i) {
            if (ask(113)[0] + offset == 4) selected = true;
            else send(72, {2});
        }
        bool block = false;
        if (selected) {
            send(112, {4, 1});
            const int16_t curve = static_cast<int16_t>(ask(113)[0] + offset);
            // Step 12: the block read.
            if (version >= 222) {
                send(16);
                sync();
                wait(1);
                const auto r = ask(25, {curve});
                for (int i = 10; i < 20; ++i)
                    if (r[i] != 0 && r[i] != -32768) block = true;
            }
            // Step 13: whether the analyzer holds only its average curve.
            if (!block) {
                static constexpr std::array<float, 10> average{3, 3, 4, 5, 7, 9, 9, 10, 11, 13};
                bool onlyAverage = true;
                for (size_t i = 0; i < 10 && onlyAverage; ++i) {
                    send(2, {kFrequencies[i]});
                    sync();
                    const int16_t w = ask(21)[0];
                    // A reading in hundredths, rounded with halves to the even number.
                    onlyAverage = w != 0 && w != -32768 && std::nearbyint(static_cast<float>(w) / 100.0f) == average[i];
                }
                if (onlyAverage) {
                    send(62, {1});
                    send(72, {3});
                    sync();
                    send(62, {0});
                }
                send(16);
                sync();
                wait(5);
            }
        }
        // Steps 14 and 15.
        send(62, {0});
        int readings = block ? 10 : 0;
        if (!block)
            for (int16_t f : kFrequencies) {
                send(2, {f});
                if (ask(21)[0] != -32768) ++readings;
            }
        return readings == 10;
    }

private:
    static constexpr std::array<int16_t, 10> kFrequencies{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
    using Record = std::array<int16_t, link::kRecordDataWords + 2>;

    void open() {
        link::callOpenPort(kPort, 0, baud_);
        link::callSetNoPollTimeout(kPort, 5000);
        sync();
    }
    void send(int16_t code, std::initializer_list<int16_t> data = {}) {
        Record record{};
        record[0] = code;
        record[1] = static_cast<int16_t>(data.size());
        std::copy(data.begin(), data.end(), record.begin() + 2);
        if (link::waitSendReady(kPort) == 0) link::callSendCmdArray(kPort, record.data());
    }
    // The reply's first 20 data words; -32768 in each when it could not be read.
    std::array<int16_t, 20> ask(int16_t code, std::initializer_list<int16_t> data = {}) {
        send(code, data);
        std::array<int16_t, 20> words;
        words.fill(-32768);
        Record record{};
        if (link::waitRspReady(kPort) == 0 && link::callGetRspArray(kPort, record.data()) == 0)
            std::copy_n(record.begin() + 2, words.size(), words.begin());
        return words;
    }
    void sync() { send(link::kSyncCommand); }
    // The measurement's wait, timed apart.
    void wait(float s) {
        const auto t0 = Clock::now();
        link::waitSeconds(s);
        waited += std::chrono::duration<double>(Clock::now() - t0).count();
    }

    int baud_;

public:
    double waited = 0; // seconds spent in the waits
};

// A command as the simulator logged it: code and data words.
std::string commandText(const sim::Command& c) {
    std::string t = std::to_string(c.code);
    for (size_t i = 0; i < c.data.size(); ++i) t += (i ? "," : " [") + std::to_string(c.data[i]);
    return c.data.empty() ? t : t + "]";
}

std::vector<std::string> logOf(const sim::Simulator& s) {
    std::vector<std::string> out;
    for (const auto& c : s.commands()) out.push_back(commandText(c));
    return out;
}

// The first place where the module's log leaves the plain run's, for the report.
void printDifference(const std::vector<std::string>& module, const std::vector<std::string>& plain) {
    size_t i = 0;
    while (i < module.size() && i < plain.size() && module[i] == plain[i]) ++i;
    std::fprintf(stderr, "module and plain run part at command %zu of %zu / %zu:\n", i, module.size(), plain.size());
    for (size_t k = i; k < i + 6; ++k)
        std::fprintf(stderr, "  module %-16s plain %s\n", k < module.size() ? module[k].c_str() : "-",
                     k < plain.size() ? plain[k].c_str() : "-");
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_StartRECDtestVersusPlainRun(benchmark::State& state) {
    Rig rig(static_cast<uint16_t>(state.range(0)), static_cast<int>(state.range(1)));
    double ours = 0, plain = 0, waits = 0;
    int sameCommands = 0, differences = 0;
    size_t moduleCommands = 0, plainCommands = 0;
    for (auto _ : state) {
        rig.fresh();
        const auto t0 = Clock::now();
        const bool stored = moduleRun();
        const auto t1 = Clock::now();
        const auto moduleLog = logOf(*rig.simulator);
        rig.fresh();
        const auto t2 = Clock::now();
        PlainRun plainRun(rig.baud);
        const bool read = plainRun.run();
        const auto t3 = Clock::now();
        waits += plainRun.waited;
        const auto plainLog = logOf(*rig.simulator);
        if (!stored) {
            for (const auto& m : rig.ui.messages().shown) std::fprintf(stderr, "module said: %s\n", m.text.c_str());
            state.SkipWithError("no values stored");
        }
        if (!read) state.SkipWithError("the plain run took no readings");
        // A command that the link sends again after a lost answer is logged twice as well.
        if (moduleLog == plainLog) ++sameCommands;
        else if (++differences <= 3) printDifference(moduleLog, plainLog);
        moduleCommands = moduleLog.size();
        plainCommands = plainLog.size();
        ours += seconds(t1 - t0);
        plain += seconds(t3 - t2);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["module_s"] = ours / n;
    state.counters["plain_s"] = plain / n;
    state.counters["ratio"] = ours / plain;
    state.counters["module_over_plain_ms"] = (ours - plain) / n * 1e3;
    // Without the waits, which both make alike when they send the same commands.
    state.counters["waits_s"] = waits / n;
    state.counters["ratio_without_waits"] = (ours - waits) / (plain - waits);
    state.counters["module_commands"] = static_cast<double>(moduleCommands);
    state.counters["plain_commands"] = static_cast<double>(plainCommands);
    state.counters["same_commands"] = sameCommands / n; // the share of iterations whose logs match
}

void arguments(benchmark::internal::Benchmark* b) {
    for (int64_t baud : {115200, 9600})
        for (int64_t version : {221, 222}) b->Args({version, baud});
    b->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
}
BENCHMARK(BM_StartRECDtestVersusPlainRun)->Apply(arguments);

} // namespace
