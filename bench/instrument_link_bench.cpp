// The instrument link against the simulator over ptys, through libVostCom.so bound by path:
// the automatic port search over seven silent ports to an audiometer on COM8, and one TAX
// register read-modify-write (releaseAudiometer) at 9600 and 115200 bit/s, beside the same
// exchanges made straight through the port API.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "figures.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/port_search.h"
#include "link/ports.h"
#include "link/tax_audiometer.h"
#include "link/vostcom_binding.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace sim = korva::sim;
namespace host = zam::host;
namespace lnk = zam::link;

using zam::bench::median;
using zam::bench::ms;

// A module folder with its settings file and a device folder for the instruments.
struct Setting {
    zam::testing::TempDir home, devices;
    zam::ui::ScriptedUi ui;
    Setting() {
        ::setenv("ZAM_HOME", home.path().c_str(), 1);
        ::setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        host::setModulePaths();
        lnk::setVostComPath(VOSTCOM_LIBRARY);
        host::audiometerBaudRates.fill(9600);
        host::analyzerBaudRates.fill(9600);
        host::instrumentPorts = {};
        host::instrumentPorts.analyzerPort = 20;
    }
    sim::Config config(int comNumber, int baud = 9600) const {
        sim::Config c;
        c.portIndex = comNumber - 1;
        c.deviceDir = devices.path();
        c.baud = baud;
        c.pollInterval = std::chrono::milliseconds(20);
        return c;
    }
};

void BM_AutomaticSearchToCom8(benchmark::State& state) {
    Setting s;
    std::vector<std::unique_ptr<sim::Simulator>> silent;
    for (int com = 1; com <= 7; ++com) {
        auto c = s.config(com);
        c.silent = true;
        silent.push_back(std::make_unique<sim::Simulator>(c));
    }
    sim::Simulator tax(s.config(8));
    sim::attachModel(tax, sim::Model::Tax100);
    host::autoBaudSearch = true;
    for (auto _ : state) {
        host::writeINIValue(host::iniFilePath, "Com Ports", "Audiometer Port", int16_t{1});
        const auto t0 = Clock::now();
        const int16_t r = lnk::searchComPortAudiometer();
        const auto t1 = Clock::now();
        if (r != 0 || host::instrumentPorts.audiometerPort != 7) state.SkipWithError("COM8 not found");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        const double prescribed = 7 * 3000.0; // the open's first-poll wait on each silent port
        state.counters["search_s"] = ms(t1 - t0) / 1000;
        state.counters["prescribed_s"] = prescribed / 1000;
        state.counters["ratio"] = ms(t1 - t0) / prescribed;
        lnk::callClosePort(7);
    }
}
BENCHMARK(BM_AutomaticSearchToCom8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same two exchanges straight through the port API, asking without a pause: what the
// library and the simulator take by themselves, for comparison in the same run.
void rawReleaseAudiometer() {
    const auto& api = lnk::vostcom();
    std::vector<int16_t> record(2 + lnk::kRecordDataWords, 0), reply(2 + lnk::kRecordDataWords, 0);
    record[0] = lnk::kReadRegisters;
    while (api.SendReady(0, nullptr) == VOSTCOM_NOT_YET) std::this_thread::yield();
    api.SendCmdArray(0, record.data());
    while (api.RspReady(0) == VOSTCOM_NOT_YET) std::this_thread::yield();
    if (api.GetRspArray(0, reply.data()) != 0) return;
    record[0] = lnk::kWriteRegisters;
    record[1] = 14;
    std::copy_n(reply.begin() + 2, 14, record.begin() + 2);
    record[2] = static_cast<int16_t>(record[2] & 0x7E7E);
    while (api.SendReady(0, nullptr) == VOSTCOM_NOT_YET) std::this_thread::yield();
    api.SendCmdArray(0, record.data());
}

void BM_TaxReadModifyWrite(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const bool raw = state.range(1) != 0;
    Setting s;
    host::audiometerBaudRates[0] = baud;
    sim::Simulator audiometer(s.config(1, baud));
    auto tax = sim::TaxAudiometer::attach(audiometer, sim::Model::Tax100);
    host::instrumentPorts.audiometerPort = 0;
    if (lnk::openAudiometerPort(0, false) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    lnk::sendSyncCommand(0);
    lnk::sendSyncCommand(0); // the open's sync is through
    const double byteMs = 10 * 1000.0 / baud;
    // Up to the write's arrival: the read (3 words out, 17 back) and the write (17 words out).
    const double wireMs = (6 + 34 + 34) * byteMs;
    std::vector<double> overhead, pollWaits, totals;
    for (auto _ : state) {
        tax->registers().set(0, 0x8989);
        audiometer.clearCommands();
        const auto t0 = Clock::now();
        if (raw) rawReleaseAudiometer();
        else lnk::releaseAudiometer();
        const auto write = audiometer.waitForCommand(0x1002, std::chrono::seconds(5));
        const auto log = audiometer.commands();
        auto read = std::find_if(log.begin(), log.end(), [](const sim::Command& c) { return c.code == 0x1001; });
        if (!write || read == log.end()) {
            state.SkipWithError("no write");
            break;
        }
        const double total = ms(write->receivedAt - t0);
        // Checksum mode: each frame waits for the instrument's poll, the second one for the poll
        // that follows the read's reply (the instrument's own interval).
        const auto replyEnd = read->receivedAt + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double, std::milli>(34 * byteMs));
        const double waits = std::max(0.0, ms(read->lastPollAt - t0)) + std::max(0.0, ms(write->lastPollAt - replyEnd));
        totals.push_back(total);
        pollWaits.push_back(waits);
        overhead.push_back(total - waits - wireMs);
        state.SetIterationTime(total / 1000);
        lnk::readReply(0); // the write's own reply, outside the timing
    }
    if (tax->registers().get(0) != 0x0808) state.SkipWithError("r0 not released");
    lnk::callClosePort(0);
    state.counters["total_ms"] = median(totals);
    state.counters["poll_waits_ms"] = median(pollWaits);
    state.counters["wire_ms"] = wireMs;
    state.counters["ratio_without_poll_waits"] = (median(totals) - median(pollWaits)) / wireMs;
    state.counters["over_wire_ms_per_exchange"] = median(overhead) / 2;
}
BENCHMARK(BM_TaxReadModifyWrite)
    ->ArgNames({"baud", "raw"})
    ->ArgsProduct({{9600, 115200}, {0, 1}})
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
