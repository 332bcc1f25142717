// The Space key on the TAX tab (TAX 100 known, 1000 Hz and 40 dB on the right ear's lists): from
// the key event to the 0x1002 write with the right channel's bit in the simulator's log, against
// the same 0x1001 read and 0x1002 write sent straight through libVostCom.so on the same port
// (one register exchange, the port's poll waits included); at 9600 and 115200 bit/s. Beside it,
// the key-up to the stop's write. Counters give the figures and the ratio of one run.
#include "app/listening_adapter.h"
#include "figures.h"
#include "module_window.h"

#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "graphics/level_lists.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/vostcom_binding.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace sim = korva::sim;
namespace host = zam::host;
namespace lnk = zam::link;

using zam::bench::median;
using zam::bench::ms;
using zam::bench::settle;

void select(QComboBox* list, int32_t data) {
    if (!list) return;
    const int i = list->findData(data);
    if (i >= 0) list->setCurrentIndex(i);
}

// When the log first holds a 0x1002 whose r0 has the right channel's bit as `on`, from `from` on.
std::optional<Clock::time_point> writeAt(sim::Simulator& s, size_t from, bool on) {
    const auto log = s.commands();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].code == 0x1002 && !log[i].data.empty() && ((log[i].data[0] & 0x0100) != 0) == on) return log[i].receivedAt;
    return std::nullopt;
}

// The module's main window on view 0 and a simulated TAX 100 on COM1.
struct Rig {
    zam::testing::TempDir devices;
    zam::bench::ModuleWindow module{"panel_keys_bench", [this] {
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        host::audiometerSettings.stimulusWhileMouseOver = false;
        host::audiometerSettings.patientRspSwitch = false;
        lnk::setVostComPath(VOSTCOM_LIBRARY);
    }};
    zam::window::frmvelaud* w = module.w.get();
    std::unique_ptr<sim::Simulator> audiometer;
    std::shared_ptr<sim::TaxAudiometer> tax;
    bool ok = false;
    explicit Rig(int baud) {
        w->show();
        w->selectTab(0);
        w->updateCurrentEarLabels(0);
        settle();
        audiometer = zam::bench::simulatorOnCom1(devices.path(), baud);
        tax = sim::TaxAudiometer::attach(*audiometer, sim::Model::Tax100);
        ok = zam::bench::openAudiometerOnCom1(100, baud);
        select(w->cmbAmpR, 400);
        select(w->commands().cmbFrequencyR, 1000);
        settle();
    }
    ~Rig() {
        lnk::callClosePort(0);
        module.close();
        unsetenv("VOSTCOM_DEVICE_DIR");
    }
    QWidget* keyTarget() { return w->stimulusPanels().putFocusText1; }
};

// Waits (bounded) for the write to stand in the log.
std::optional<Clock::time_point> awaitWrite(sim::Simulator& s, size_t from, bool on) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        if (auto t = writeAt(s, from, on)) return t;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
}

// The register exchange alone through the port API: the 0x1001 read, then the 0x1002 write of
// the block with the right channel on, until the write stands in the log; the channel off again
// afterwards, outside the time.
std::optional<double> registerExchange(Rig& r) {
    r.audiometer->clearCommands();
    const auto t0 = Clock::now();
    std::array<int16_t, lnk::kRecordDataWords + 2> record{};
    record[0] = 0x1001;
    if (lnk::waitSendReady(0) != 0 || lnk::callSendCmdArray(0, record.data()) != 0 || lnk::waitRspReady(0) != 0 ||
        lnk::callGetRspArray(0, record.data()) != 0)
        return std::nullopt;
    std::array<int16_t, 14> regs{};
    std::copy_n(record.begin() + 2, regs.size(), regs.begin());
    regs[0] = static_cast<int16_t>(static_cast<uint16_t>(regs[0]) | 0x8180);
    regs[8] = 1000;
    regs[9] = 4000;
    std::array<int16_t, lnk::kRecordDataWords + 2> write{};
    write[0] = 0x1002;
    write[1] = static_cast<int16_t>(regs.size());
    std::copy(regs.begin(), regs.end(), write.begin() + 2);
    if (lnk::waitSendReady(0) != 0 || lnk::callSendCmdArray(0, write.data()) != 0) return std::nullopt;
    const auto on = awaitWrite(*r.audiometer, 0, true);
    if (!on) return std::nullopt;
    regs[0] = static_cast<int16_t>(static_cast<uint16_t>(regs[0]) & ~0x0100);
    std::copy(regs.begin(), regs.end(), write.begin() + 2);
    lnk::waitSendReady(0);
    lnk::callSendCmdArray(0, write.data());
    awaitWrite(*r.audiometer, 0, false);
    return ms(*on - t0);
}

// Each round: the exchange alone, then the key.
void BM_SpaceKey(benchmark::State& state) {
    Rig r(static_cast<int>(state.range(0)));
    if (!r.ok) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<double> keyToTone, upToStop, exchange;
    for (auto _ : state) {
        const auto alone = registerExchange(r);
        if (!alone) {
            state.SkipWithError("the exchange failed");
            break;
        }
        exchange.push_back(*alone);
        r.audiometer->clearCommands();
        std::optional<Clock::time_point> on, up;
        // Inside the tone's hold: once the write is in, the key goes up.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (up) return;
            on = writeAt(*r.audiometer, 0, true);
            if (!on) return;
            up = Clock::now();
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
            QApplication::sendEvent(r.keyTarget(), &release);
        });
        poll.start();
        const auto t0 = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(r.keyTarget(), &press); // returns once the tone has ended
        poll.stop();
        const auto stop = up ? awaitWrite(*r.audiometer, 0, false) : std::nullopt;
        if (!on || !stop) {
            state.SkipWithError("no tone or no stop in the log");
            break;
        }
        keyToTone.push_back(ms(*on - t0));
        upToStop.push_back(ms(*stop - *up));
        state.SetIterationTime(std::chrono::duration<double>(*on - t0).count());
        settle();
    }
    state.counters["key_to_tone_ms"] = median(keyToTone);
    state.counters["exchange_ms"] = median(exchange);
    state.counters["ratio_to_exchange"] = median(exchange) > 0 ? median(keyToTone) / median(exchange) : 0;
    state.counters["keyup_to_stop_ms"] = median(upToStop);
}

BENCHMARK(BM_SpaceKey)->Arg(9600)->Arg(115200)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
