// The panel's apply, tone write and settings against a simulated VORP on COM2, through
// libVostCom.so, with a temporary settings file and the scripted message box.
#include "panel_fixture.h"

#include "listening/volume_bars.h"

#include "audiogram/data_grids.h"
#include "host/settings_file.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "link/vostcom_binding.h"
#include "testing/sim_fixture.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace listeningtest {
namespace {

namespace sim = korva::sim;
using namespace std::chrono_literals;

// Joins a panel without a view to a simulated instrument. A test presets registers in the
// simulator, changes the panel's state, calls the panel, settles the link, and then looks at the
// registers, the received commands or the settings file.
class PanelLink : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ::setenv("ZAM_HOME", home_.path().c_str(), 1);
        // ZAM_HOME has to be set before this call, so that the paths worked out here lead to the
        // temporary folder and not to real settings.
        host::setModulePaths();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        // These link and host values are globals shared by the tests in one process, so what an
        // earlier test left is cleared here.
        host::instrumentPorts = {};
        host::instrumentPorts.audiometerPort = 1;
        host::audiometerSettings = {};
        host::audiometerBaudRates.fill(9600);
        link::identification = {};
        link::replyBuffer.fill(0);
        sim::Config c;
        // Port indexes count from 0, so 1 is COM2; the open call below and settle() use the same
        // index.
        c.portIndex = 1;
        c.pollInterval = 100ms;
        c.takeOver = true;
        sim_ = &startSimulator(c);
        vorp_ = std::static_pointer_cast<sim::VorpAudiometer>(sim::attachModel(*sim_, sim::Model::Vorp));
        // A fatal failure here keeps the test body from running, but TearDown still runs and
        // closes the ports.
        ASSERT_EQ(link::openAudiometerPort(1, false), 0);
        host::instrumentPorts.audiometerType = 135;
        // With neither view nor picture cache, the panel works from its state and the grids alone.
        panel.attach(nullptr, &grids, nullptr);
    }
    void TearDown() override {
        // The ports are closed before the base class tears down its part.
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        ::unsetenv("ZAM_HOME");
    }

    // The commands received, each once (a frame the library sent again follows itself).
    std::vector<sim::Command> received() const {
        // A command equal in code and data to the last one kept is dropped as a resend, except
        // 0x7FFF, which is kept each time. Read, read, write, sync, sync becomes read, write,
        // sync, sync. Two equal writes therefore count as two only if another command stands
        // between them.
        std::vector<sim::Command> out;
        for (auto& c : sim_->commands())
            if (out.empty() || c.code == 0x7FFF || out.back().code != c.code || out.back().data != c.data)
                out.push_back(std::move(c));
        return out;
    }
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        // Syncs are left out so that settle() does not show up as traffic from the panel.
        for (const auto& c : received())
            if (c.code != 0x7FFF) out.push_back(c.code);
        return out;
    }
    std::vector<std::vector<uint16_t>> writes() const {
        std::vector<std::vector<uint16_t>> out;
        for (const auto& c : received())
            if (c.code == 0x1002) out.push_back(c.data);
        return out;
    }
    // Sends a sync on the instrument's port; the tests call it after a panel action, before they
    // look at registers or commands.
    void settle() { link::sendSyncCommand(1); }
    // Reads the simulator's register directly, so checking a value adds no command to the record.
    uint16_t reg(size_t i) const { return vorp_->registers().get(i); }
    std::string ini(const std::string& key) const {
        return host::iniText(host::readINIValue(host::iniFilePath, "VORP Audiometer Control Panel", key));
    }
    // The section's keys as they stand in the file.
    std::vector<std::string> sectionKeys() const {
        // A missing file gives an empty list, which lets a test check that nothing was stored.
        std::ifstream in(host::iniFilePath);
        std::vector<std::string> keys;
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            // Any line starting with a bracket ends or begins the section, so keys of other
            // sections are not counted. Keys come out in file order, duplicates included.
            if (!line.empty() && line[0] == '[') inside = line.rfind("[VORP Audiometer Control Panel]", 0) == 0;
            else if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
        }
        return keys;
    }

    zam::ui::ScriptedUi ui;
    zam::testing::TempDir home_;
    // Points at the simulator that startSimulator returned by reference; it is not owned here.
    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::VorpAudiometer> vorp_;
    zam::audiogram::AudiogramDataGrids grids;
    listening::VORPPanel panel;
};

TEST_F(PanelLink, ApplyWritesThePanelSyncsAndStoresTheSection) {
    vorp_->registers().set(0, 0x0101);
    // A marker value: by the volume scale of register 16, a talkback volume of 95 would give 2500,
    // so finding 1234 afterwards shows that the register kept its own value.
    vorp_->registers().set(18, 1234);
    vorp_->registers().set(7, 77);
    panel.state.pulsed = -1;
    panel.state.stereoMonitorVolume = 80;
    panel.state.talkbackVolume = 95;
    panel.state.outputDestination[1] = 7;
    grids.currentCurveType = {3, 3};
    panel.applyVORPControlPanel(true);
    settle();
    // Each byte goes from 0x01 to 0x82: one higher, with the top bit set.
    EXPECT_EQ(reg(0), 0x8282);
    // (80 - 70) * 100 = 1000.
    EXPECT_EQ(reg(16), 1000);
    EXPECT_EQ(reg(18), 1234);
    EXPECT_EQ(reg(7), 77);
    EXPECT_EQ(reg(5), 1);
    // The 7 set above becomes 1 in the state as well as in register 5 and in the file. Index 1 is
    // the left channel.
    EXPECT_EQ(panel.state.outputDestination[1], 1);
    EXPECT_EQ(grids.currentCurveType, (std::array<int16_t, 2>{0, 0})); // adjusted before the write
    const auto c = codes();
    const auto write = std::find(c.begin(), c.end(), 0x1002);
    ASSERT_NE(write, c.end());
    const auto all = received();
    // The search starts at the write, so a sync received before it does not count.
    EXPECT_TRUE(std::any_of(std::find_if(all.begin(), all.end(), [](auto& x) { return x.code == 0x1002; }), all.end(),
                            [](auto& x) { return x.code == 0x7FFF; })); // the sync after it
    EXPECT_EQ(ini("Left Output Destination"), "1");
    EXPECT_EQ(ini("Pulsed"), "True");
    EXPECT_TRUE(ui.messages().shown.empty());
}

TEST_F(PanelLink, ApplyFailuresWriteNothing) {
    // The read refused, shown or not.
    for (bool showErrors : {false, true}) {
        SCOPED_TRACE(showErrors);
        // writes() looks at the whole record, so each pass has to start with an empty one.
        sim_->clearCommands();
        sim_->aimFault(0x1001, sim::AimedFault::Refused);
        panel.applyVORPControlPanel(showErrors);
        settle();
        EXPECT_TRUE(writes().empty());
        EXPECT_TRUE(sectionKeys().empty());
    }
    // One message after two passes: the refusal was shown only in the pass with showErrors on.
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, "Error reading KORVA Audiometer parameters: " + link::commErrorText(-9024));
    EXPECT_EQ(ui.messages().shown[0].caption, host::kApplicationTitle);

    // A level whose register value overflows: reported, nothing written.
    ui.messages().shown.clear();
    sim_->clearCommands();
    // Levels are stored times 100 in a signed 16-bit register: 327 gives 32700 and fits, 328 gives
    // 32800 and passes 32767. This error is shown even though showErrors is false.
    panel.state.level[1] = 328;
    panel.applyVORPControlPanel(false);
    settle();
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text.rfind("setVORPAudControlPanelRegisters_ERROR: ", 0), 0u);
    EXPECT_EQ(ui.messages().shown[0].text.find(" 6"), std::string::npos);

    // The fill of a failed read decoded as the frequency: the audiometer's stays.
    panel.state.level[1] = 20;
    // The two channels get different frequencies, so copying one over the other would be noticed.
    vorp_->registers().set(2, 500);
    vorp_->registers().set(8, 750);
    link::VORPRegisterBlock fill(26, -32768);
    panel.setVORPAudControlPanelRegisters(fill);
    panel.applyVORPControlPanel(false);
    settle();
    EXPECT_EQ(reg(2), 500);
    EXPECT_EQ(reg(8), 750);
}

TEST_F(PanelLink, ToneWriteSendsOneChannelWithTheRouting) {
    vorp_->registers().set(0, 0x0100);
    // A marker that has to survive the tone write.
    vorp_->registers().set(20, 55);
    panel.state.testOption = 9;
    EXPECT_EQ(panel.setVORPChannelRegisters(1000, 42.5f, 1), 0);
    settle();
    const auto w = writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].size(), 14u);
    // The low byte goes from 0x00 to 0x81, while the high byte keeps its 0x01 and gains the top
    // bit. Applying the whole panel moves both bytes on.
    EXPECT_EQ(reg(0), 0x8181);
    EXPECT_EQ(reg(2), 1000);
    // 42.5 * 100, so half steps of the level survive in the whole number.
    EXPECT_EQ(reg(3), 4250);
    EXPECT_EQ(reg(6), 0);
    EXPECT_EQ(reg(12), 0);
    EXPECT_EQ(reg(20), 55);
    EXPECT_EQ(panel.state.testOption, 0);

    sim_->clearCommands();
    sim_->aimFault(0x1001, sim::AimedFault::Refused);
    // The refused read comes back as the return value, and the write is not attempted.
    EXPECT_EQ(panel.setVORPChannelRegisters(2000, 30, 0), -9024);
    settle();
    EXPECT_TRUE(writes().empty());
}

TEST_F(PanelLink, SectionRoundTripInOneReplacement) {
    // The values differ within each pair and among the volumes, so swapped channels or keys would
    // show up.
    auto& s = panel.state;
    s.inputSource = {5, 7};
    s.outputDestination = {3, 6};
    s.pulsed = -1;
    s.tracking = -1;
    s.stereoMonitorVolume = 61;
    s.talkbackVolume = 62;
    s.talkforwardVolume = 63;
    panel.setAUDControlPanelToRegisteryVORP();
    // Compares the complete list, so a missing, repeated or reordered key fails.
    EXPECT_EQ(sectionKeys(), (std::vector<std::string>{"Left InputSource", "Left Output Destination", "Right InputSource",
                                                       "Right Output Destination", "Pulsed", "Warble", "Output Reverse",
                                                       "Tracking", "Interlock", "Stereo Monitor Volume", "Talkback Volume",
                                                       "Talkforward Volume"}));
    // Left is index 1 and right is index 0, hence 7 from {5, 7} here and 3 from {3, 6} below.
    EXPECT_EQ(ini("Left InputSource"), "7");
    EXPECT_EQ(ini("Right Output Destination"), "3");
    // A fresh panel, so the values checked below can only come from the file or its own defaults.
    // On is held as -1 and off as 0.
    listening::VORPPanel other;
    other.getAUDControlPanelFromRegisteryVORP();
    EXPECT_EQ(other.state.inputSource, s.inputSource);
    EXPECT_EQ(other.state.outputDestination, s.outputDestination);
    EXPECT_EQ(other.state.pulsed, -1);
    EXPECT_EQ(other.state.warble, 0);
    EXPECT_EQ(other.state.tracking, -1);
    EXPECT_EQ(other.state.stereoMonitorVolume, 61);
    EXPECT_EQ(other.state.talkforwardVolume, 63);
}

// Counts the calls that reach the registered TAX panel, without touching the link.
class ListeningTAX : public listening::TAXPanelRegisters {
public:
    int calls = 0;
    void setAUDControlPanelRegisters() override { ++calls; }
};

TEST_F(PanelLink, ChangesGoOutOnlyWithTheSettingOn) {
    sim_->clearCommands();
    panel.applyVORPPanelChange();
    listening::applyTAXPanelChange();
    settle();
    // The setting is still off from SetUp, so neither call may send anything; codes() already
    // leaves out the sync from settle().
    EXPECT_TRUE(codes().empty());

    host::audiometerSettings.updateAudiometerControlsOnChange = true;
    panel.applyVORPPanelChange();
    settle();
    EXPECT_EQ(writes().size(), 1u);

    ListeningTAX tax;
    listening::setTAXPanelRegisters(&tax);
    host::instrumentPorts.audiometerType = 102;
    listening::applyTAXPanelChange();
    // The registration holds the address of a local object, so it is withdrawn before that object
    // goes out of scope.
    listening::setTAXPanelRegisters(nullptr);
    EXPECT_EQ(tax.calls, 1);
}

TEST_F(PanelLink, AVolumeBarsReleaseSendsThePanelWithTheVolumes) {
    host::audiometerSettings.updateAudiometerControlsOnChange = true;
    // The three positions fit a scale from 90 at the top of the bar to 50 at the bottom: 90 - 40 *
    // 250 / 1000 = 80, and 990 gives 50.4, kept as 50.
    listening::setVolumeFromBar(panel, 0, 1000, 0);   // talkback 90
    listening::setVolumeFromBar(panel, 1, 1000, 990); // talk forward 50
    listening::setVolumeFromBar(panel, 2, 1000, 250); // stereo monitor 80
    // From here on the record holds only what the releases send.
    sim_->clearCommands();
    listening::volumeBarImg_MouseUp(panel, 2, 1, 0, 0, 250);
    settle();
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(static_cast<int16_t>(reg(18)), 2000);
    // (50 - 70) * 100 = -2000. Registers are unsigned and hold it as 63536, hence the cast back to
    // signed.
    EXPECT_EQ(static_cast<int16_t>(reg(17)), -2000);
    EXPECT_EQ(static_cast<int16_t>(reg(16)), 1000);
    // A release sends the panel also when nothing changed.
    listening::volumeBarImg_MouseUp(panel, 2, 1, 0, 0, 250);
    settle();
    // The record was not cleared after the first release, so this counts both writes.
    EXPECT_EQ(writes().size(), 2u);
}

} // namespace
} // namespace listeningtest
