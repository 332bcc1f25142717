#pragma once
// Shared set-up of the instrument link's tests: a module folder with its settings file, the
// scripted message box and pointer, the simulator's device folder, libVostCom.so from the
// build bound by its path, and the link's state back at its start.
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "korva/sim/models.h"
#include "link/analyzer.h"
#include "link/clock.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/mq7.h"
#include "link/ports.h"
#include "link/port_search.h"
#include "link/result_texts.h"
#include "link/tax_audiometer.h"
#include "link/vorp_registers.h"
#include "link/vostcom_binding.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace linktest {

namespace host = zam::host;
namespace link = zam::link;
namespace sim = korva::sim;
using namespace std::chrono_literals;

inline void resetLinkState() {
    host::instrumentPorts = {};
    host::instrumentPorts.audiometerPort = 1;
    host::audiometerSettings = {};
    host::autoBaudSearch = false;
    host::audiometerBaudRates.fill(9600);
    host::analyzerBaudRates.fill(9600);
    host::portBaudRates.fill(9600);
    link::identification = {};
    link::finderResults = {};
    link::taxPanelSettings = {};
    link::scanState = {};
    link::pellarRegisters = {};
    link::mq7WindowLink = {};
    link::replyBuffer.fill(0);
}

class LinkTest : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ::setenv("ZAM_HOME", home_.path().c_str(), 1);
        host::setModulePaths();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        resetLinkState();
    }

    void TearDown() override {
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        for (int16_t port = 0; port < 12; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        ::unsetenv("ZAM_HOME");
    }

    // An instrument on `comNumber`, polling often so that tests run fast. Not more often: an
    // answer that a loaded machine holds up (on the pseudo-terminal, in the library's threads)
    // past two polls fails the exchange, as the protocol has it, and the link reads as bad.
    sim::Simulator& instrument(int comNumber, int baud = 9600) {
        sim::Config c;
        c.portIndex = comNumber - 1;
        c.baud = baud;
        c.pollInterval = 100ms;
        c.takeOver = true; // a test may put another instrument on the port
        return startSimulator(c);
    }
    template <class Model = sim::Instrument>
    std::shared_ptr<Model> model(sim::Simulator& s, sim::Model m) {
        return std::static_pointer_cast<Model>(sim::attachModel(s, m));
    }
    sim::Simulator& silentPort(int comNumber) {
        sim::Config c;
        c.portIndex = comNumber - 1;
        c.silent = true;
        c.takeOver = true;
        return startSimulator(c);
    }

    // The commands the instrument received, each once: a frame that the library sent again
    // after a failed exchange (on a busy machine) follows itself at once, which the module
    // never does.
    static std::vector<sim::Command> received(const sim::Simulator& s) {
        std::vector<sim::Command> out;
        for (auto& c : s.commands())
            if (out.empty() || c.code == 0x7FFF || out.back().code != c.code || out.back().data != c.data)
                out.push_back(std::move(c));
        return out;
    }
    // Their codes, sync and idle packets left out.
    static std::vector<uint16_t> codes(const sim::Simulator& s) {
        std::vector<uint16_t> out;
        for (const auto& c : received(s))
            if (c.code != 0x7FFF) out.push_back(c.code);
        return out;
    }
    // The data of each logged command with this code.
    static std::vector<std::vector<uint16_t>> dataOf(const sim::Simulator& s, uint16_t code) {
        std::vector<std::vector<uint16_t>> out;
        for (const auto& c : received(s))
            if (c.code == code) out.push_back(c.data);
        return out;
    }

    // Returns once the exchange under way on the port has ended: the sync goes only after it, so
    // the instrument has handled the command before.
    static void settle(int16_t port) { link::sendSyncCommand(port); }

    // Waits until the instrument has heard what `done` looks for: a frame that has no answer (a
    // sync) is sent once the line is free and can reach the instrument a moment after the library
    // reports it gone. False when it never comes.
    template <class Done>
    static bool heard(const sim::Simulator& s, Done done) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!done(received(s))) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    std::string ini(const std::string& section, const std::string& key) const {
        return host::iniText(host::readINIValue(host::iniFilePath, section, key));
    }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& m : ui_.messages().shown) out.push_back(m.text);
        return out;
    }

    zam::ui::ScriptedUi ui_;

private:
    zam::testing::TempDir home_;
};

} // namespace linktest
