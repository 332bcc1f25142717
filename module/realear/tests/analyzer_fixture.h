#pragma once
// A simulated analyzer on COM3, the analyzer port, reached through libVostCom.so from the build,
// with the recording link clock and scripted message boxes and pointer.
#include "host/error_report.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/analyzer.h"
#include "link/clock.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "testing/sim_fixture.h"
#include "ui/scripted.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zam::realear::testing {

namespace sim = korva::sim;
using namespace std::chrono_literals;
using Sent = std::vector<std::pair<uint16_t, std::vector<uint16_t>>>;

class AnalyzerTest : public zam::testing::SimulatorTest {
protected:
    static constexpr int16_t kPort = 2; // COM3

    void SetUp() override {
        SimulatorTest::SetUp();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::instrumentPorts = {};
        host::instrumentPorts.analyzerPort = kPort;
        host::instrumentPorts.audiometerPort = 1;
        host::autoBaudSearch = false;
        host::analyzerBaudRates.fill(9600);
        host::audiometerBaudRates.fill(9600);
        link::identification = {};
        link::finderResults = {};
        link::replyBuffer.fill(0);
        host::ResetPointer();
    }
    void TearDown() override {
        for (int16_t p = 0; p < 12; ++p) link::callClosePort(p);
        SimulatorTest::TearDown();
    }

    // The analyzer `m` (with its software version, when given) on COM3, polling every 100 ms.
    template <class Model = sim::Analyzer>
    std::shared_ptr<Model> analyzer(sim::Model m, std::optional<uint16_t> version = std::nullopt, int baud = 9600) {
        sim::Config c;
        c.portIndex = kPort;
        c.baud = baud;
        c.pollInterval = 100ms;
        c.takeOver = true;
        sim_ = &startSimulator(c);
        auto model = std::static_pointer_cast<Model>(sim::attachModel(*sim_, m));
        if (version) {
            auto id = sim_->identity();
            id.version = *version;
            sim_->setIdentity(id);
        }
        return model;
    }

    // The commands received, each once (a frame the library sent again after a failed exchange
    // follows itself at once, which the module never does but for its two screen reads), the
    // syncs and identifications left out.
    Sent sent() const {
        Sent out;
        uint16_t last = 0;
        std::vector<uint16_t> lastData;
        for (const auto& c : sim_->commands()) {
            const bool again = c.code == last && c.data == lastData && c.code != 0x7FFF && c.code != 60;
            last = c.code;
            lastData = c.data;
            if (again || c.code == 0x7FFF || c.code == 28) continue;
            out.emplace_back(c.code, c.data);
        }
        return out;
    }
    // Waits until the instrument has logged what the module sent last (a frame without an
    // answer can reach it a moment after the library reports it gone).
    Sent sentEnding(const std::pair<uint16_t, std::vector<uint16_t>>& last) const {
        const auto end = std::chrono::steady_clock::now() + 30s;
        Sent s = sent();
        while ((s.empty() || s.back() != last) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
            s = sent();
        }
        return s;
    }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& m : ui_.messages().shown) out.push_back(m.text);
        return out;
    }
    std::vector<double> secondWaits() const {
        std::vector<double> out;
        for (const auto& w : clock_.waits())
            if (w.seconds) out.push_back(w.amount);
        return out;
    }

    ui::ScriptedUi ui_;
    link::RecordingLinkClock clock_;
    link::ScopedLinkClock useClock_{clock_};
    sim::Simulator* sim_ = nullptr;
};

} // namespace zam::realear::testing
