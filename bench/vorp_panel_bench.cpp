// One VORP front-panel refresh from a register read on the real panel (offscreen): the read
// alone, then the decode and the update of what changed, timed until the events and painting
// are done, after the simulated VORP changed the frequency and both levels; at 9600 and 115200
// bit/s. Beside it, the panel alone for a change of increment with boost (131 items per list)
// and a full refresh. Counters give the figures and ratios of one run.
#include "app/listening_adapter.h"
#include "figures.h"
#include "module_window.h"

#include "window/main_commands.h"

#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/vorp_registers.h"
#include "link/vostcom_binding.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace sim = korva::sim;
namespace lnk = zam::link;

using zam::bench::median;
using zam::bench::ms;
using zam::bench::settle;

// The module's main window on view 6 with its VORP panel, and a simulated VORP on COM1.
struct Panel {
    zam::testing::TempDir devices;
    zam::bench::ModuleWindow module{"vorp_panel_bench", [this] {
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        lnk::setVostComPath(VOSTCOM_LIBRARY);
    }};
    zam::window::frmvelaud* w = module.w.get();
    std::unique_ptr<sim::Simulator> audiometer;
    std::shared_ptr<sim::VorpAudiometer> vorp;
    explicit Panel(int baud) {
        w->show();
        w->selectTab(6);
        settle();
        audiometer = zam::bench::simulatorOnCom1(devices.path(), baud);
        vorp = sim::VorpAudiometer::attach(*audiometer);
        ok = zam::bench::openAudiometerOnCom1(135, baud);
        lnk::sendSyncCommand(0);
        vorp->registers().set(2, 1000);
        vorp->registers().set(15, 500);
        lnk::VORPRegisterBlock block;
        lnk::readVORPRegisters(block);
        panel().setVORPAudControlPanelRegisters(block);
        panel().VORPUpdateFrontPanel(false);
        settle();
    }
    ~Panel() {
        lnk::callClosePort(0);
        module.close();
        unsetenv("VOSTCOM_DEVICE_DIR");
    }
    zam::listening::VORPPanel& panel() { return module.seams.listening.vorpPanel(); }
    bool ok = false;
};

// The read alone, and the read with the panel's refresh, in each iteration.
void BM_RefreshFromRead(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    if (!p.ok) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<double> reads, panels;
    int n = 0;
    for (auto _ : state) {
        // The instrument's own controls: the frequency and both levels.
        ++n;
        p.vorp->registers().set(2, n % 2 ? 2000 : 1000);
        p.vorp->registers().set(3, static_cast<uint16_t>((n % 2 ? 45 : 30) * 100));
        p.vorp->registers().set(9, static_cast<uint16_t>((n % 2 ? 50 : 35) * 100));
        lnk::VORPRegisterBlock block;
        const auto t0 = Clock::now();
        if (lnk::readVORPRegisters(block) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        const auto t1 = Clock::now();
        p.panel().setVORPAudControlPanelRegisters(block);
        p.panel().VORPUpdateFrontPanel(true);
        settle();
        const auto t2 = Clock::now();
        reads.push_back(ms(t1 - t0));
        panels.push_back(ms(t2 - t1));
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    state.counters["read_ms"] = median(reads);
    state.counters["panel_ms"] = median(panels);
    state.counters["ratio_to_read"] = (median(reads) + median(panels)) / median(reads);
}
BENCHMARK(BM_RefreshFromRead)->Arg(9600)->Arg(115200)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The panel alone on a block already read: the increment changing with boost on (both lists
// refilled, up to 131 items), and a full refresh.
void BM_PanelOnly(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    Panel p(115200);
    lnk::VORPRegisterBlock block(26, 0);
    block[1] = 0x0808; // boost
    block[2] = 1000;
    block[3] = 4500;
    block[9] = 3000;
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        ++n;
        block[15] = static_cast<int16_t>(n % 2 ? 100 : 500);
        const auto t0 = Clock::now();
        p.panel().setVORPAudControlPanelRegisters(block);
        p.panel().VORPUpdateFrontPanel(!full);
        settle();
        const auto t1 = Clock::now();
        times.push_back(ms(t1 - t0));
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters[full ? "full_refresh_ms" : "increment_with_boost_ms"] = median(times);
}
BENCHMARK(BM_PanelOnly)->Arg(0)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
