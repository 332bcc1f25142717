// The TAX panel: its register values, the apply against a simulated TAX 100 on COM2 through
// libVostCom.so (checked on the register bank and the command log), the lists' and options'
// handlers, the current-ear update and the panel lists, over a recording window.
#include "listening/tax_panel.h"

#include "audiogram/data_grids.h"
#include "graphics/level_lists.h"
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "link/vostcom_binding.h"
#include "runtime/error.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace listeningtest {
namespace {

namespace listening = zam::listening;
namespace host = zam::host;
namespace link = zam::link;
namespace sim = korva::sim;
namespace graphics = zam::graphics;
using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// The main window as a log of what the panel did to it, with the eight lists in memory.
class RecordingWindow : public listening::TaxPanelWindow {
public:
    Log log;
    // One flag per curve marker, set directly and not logged. The right ear uses 0 to 5 and the
    // left 6 to 11, so a test can check the shown set without depending on the order of the calls.
    std::array<bool, 12> markers{};
    // A step whose text starts with this throws. Left empty, nothing throws.
    std::string failOn;
    // Both maps create a list the first time it is asked for, so their size tells how many
    // different lists were requested.
    std::map<graphics::PanelList, graphics::MemoryLevelList> levels;
    std::map<graphics::FrequencyList, graphics::MemoryLevelList> frequencies;

    // at() throws on an index outside 0 to 11, so a wrong marker number can't pass silently.
    void setCurveMarkerVisible(int index, bool visible) override { markers.at(size_t(index)) = visible; }
    void setEarTitleBackColor(int index, zam::audiogram::OleColor color) override {
        step("Label2 " + std::to_string(index) + " " + hex(color));
    }
    void setCurrentEarLabel(const std::string& caption, zam::audiogram::OleColor color) override {
        step("curEarLabel " + caption + " " + hex(color));
    }
    void setEntryEar(int32_t ear) override { step("ear " + std::to_string(ear)); }
    void setRecdReddCaptions(const std::string& recd, const std::string& redd) override { step(recd + " / " + redd); }
    void displayAudiometricCurveData() override { step("displayAudiometricCurveData"); }
    graphics::LevelList* levelList(graphics::PanelList l) override { return &levels[l]; }
    graphics::LevelList* frequencyList(graphics::FrequencyList l) override { return &frequencies[l]; }

    // The markers shown, by index.
    std::vector<int> shownMarkers() const {
        std::vector<int> out;
        for (int i = 0; i < 12; ++i)
            if (markers[size_t(i)]) out.push_back(i);
        return out;
    }

private:
    // The throw comes before the push, so a failed step leaves no line in the log and a test sees
    // it as a missing entry.
    void step(const std::string& s) {
        if (!failOn.empty() && s.rfind(failOn, 0) == 0) zam::runtime::raise(5, "injected");
        log.push_back(s);
    }
    // Upper case without leading zeros: 0x000000FF is logged as "FF", 0x00C0FFFF as "C0FFFF". The
    // expected logs depend on this form.
    static std::string hex(uint32_t c) {
        char b[16];
        std::snprintf(b, sizeof b, "%X", c);
        return b;
    }
};

// Calls the pure function that merges the panel's settings into a block read from the instrument,
// without a link. The 9s in r4 to r6 and r10 to r12 differ from every expected routing value, so a
// register left unmerged shows up.
TEST(TaxPanelValues, RegistersFromTheSettings) {
    const link::AudiometerRegisterBlock read{0x0101, 1, 2, 3, 9, 9, 9, 7, 8, 9, 9, 9, 9, 13};
    struct Case {
        const char* name;
        link::TaxPanelSettings s;
        uint16_t r0;
        std::array<int16_t, 6> routing; // r4, r5, r6, r10, r11, r12
    };
    // The settings list input, output and simulator as left/right pairs, while the registers hold
    // the left trio and then the right one. So {7, 3, 4, 2, 7, 5} becomes r4=7, r5=4, r6=7 and
    // r10=3, r11=2, r12=5.
    const Case cases[] = {
        {"defaults", {}, 0x8080, {0, 1, 0, 0, 1, 0}},
        {"pulsed on, warble off", {0, 0, 1, 1, 0, 0, true, false, false}, 0x8282, {0, 1, 0, 0, 1, 0}},
        {"warble and output reverse", {0, 0, 1, 1, 0, 0, false, true, true}, 0x9494, {0, 1, 0, 0, 1, 0}},
        {"the routing as chosen", {7, 3, 4, 2, 7, 5}, 0x8080, {7, 4, 7, 3, 2, 5}},
        // No selection, or a position beyond the items: input 0, output 1, simulator 1.
        {"no selection", {-1, -1, -1, -1, -1, -1}, 0x8080, {0, 1, 1, 0, 1, 1}},
        {"beyond the items", {8, 8, 5, 5, 8, 8}, 0x8080, {0, 1, 1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tones off, whatever r0 held; the option bits cleared unless chosen.
        for (uint16_t before : {uint16_t(0x0101), uint16_t(0x1F1F)}) {
            // A fresh copy for each starting r0, so the other registers can still be compared with
            // the untouched block.
            auto in = read;
            in[0] = static_cast<int16_t>(before);
            const auto r = listening::taxPanelRegisterValues(c.s, in);
            // With 0x1F1F before, only the 0x0808 bits survive: the defaults give 0x8080 | 0x0808
            // = 0x8888. With 0x0101 nothing survives and the result is 0x8080. The cast to
            // unsigned matters because these values are negative as int16_t and would never equal
            // the unsigned expectation.
            EXPECT_EQ(static_cast<uint16_t>(r[0]), c.r0 | (before & 0x0808)) << std::hex << before;
            EXPECT_EQ((std::array<int16_t, 6>{r[4], r[5], r[6], r[10], r[11], r[12]}), c.routing);
            // Registers the panel does not own must go back exactly as read, since the whole block
            // is written at once.
            for (size_t i : {1u, 2u, 3u, 7u, 8u, 9u, 13u}) EXPECT_EQ(r[i], read[i]) << i;
        }
    }
}

// The curve type depends on the new destination and on the type before it. Destination 1 keeps
// type 1 and turns the rest into 0, destination 2 always gives 2, and destination 3 keeps type 3
// and turns the rest into 4. Destinations -1, 0 and 4 change nothing.
TEST(TaxPanelValues, CurveTypeFollowsTheOutput) {
    // Rows: destination; columns: the curve type before (0 Air-HTL ... 5 Other).
    const std::map<int32_t, std::array<int16_t, 6>> table{
        {-1, {0, 1, 2, 3, 4, 5}}, {0, {0, 1, 2, 3, 4, 5}}, {1, {0, 1, 0, 0, 0, 0}},
        {2, {2, 2, 2, 2, 2, 2}},  {3, {4, 4, 4, 3, 4, 4}}, {4, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& [destination, after] : table)
        for (int16_t t = 0; t < 6; ++t)
            EXPECT_EQ(listening::curveTypeForOutput(destination, t), after[size_t(t)]) << destination << " " << t;
}

TEST(TaxPanelValues, ListItemsAsDesigned) {
    using L = listening::TaxList;
    // The left and right lists differ in wording, and the last output item names the opposite
    // ear's channel, so the two sides can't share one list.
    EXPECT_EQ(listening::taxListItems(L::InputListL)[2], "Left External");
    EXPECT_EQ(listening::taxListItems(L::InputListR)[2], "Right External");
    EXPECT_EQ(listening::taxListItems(L::OutputListL).back(), "Right Channel");
    EXPECT_EQ(listening::taxListItems(L::OutputListR).back(), "Left Channel");
    EXPECT_EQ(listening::taxListItems(L::SimulatorListL).back(), "5A");
    EXPECT_EQ(listening::taxListItems(L::SimulatorListR).back(), "Option A");
    // The panel entries' item counts are the design's.
    const zam::audiogram::TaxPanelEntries e;
    // A position is checked against the item count, so a count that differs from the list's texts
    // would make a valid choice fall back or an invalid one pass.
    EXPECT_EQ(size_t(e.InputListL.ListCount), listening::taxListItems(L::InputListL).size());
    EXPECT_EQ(size_t(e.OutputListR.ListCount), listening::taxListItems(L::OutputListR).size());
    EXPECT_EQ(size_t(e.SimulatorListR.ListCount), listening::taxListItems(L::SimulatorListR).size());
}

// The panel as a new test shows it: Tone, Phone, OFF on each ear, the options off.
zam::audiogram::TaxPanelEntries shownPanel() {
    // The selections are set explicitly, so a test starts from positions 0 for input and simulator
    // and 1 for output whatever the entries' own defaults are.
    zam::audiogram::TaxPanelEntries e;
    for (auto* l : {&e.InputListL, &e.InputListR, &e.SimulatorListL, &e.SimulatorListR}) l->ListIndex = 0;
    e.OutputListL.ListIndex = e.OutputListR.ListIndex = 1;
    return e;
}

// Runs the panel against a simulated TAX over the real driver library. The settings, flags, ports
// and reply buffer are globals shared by all tests, so SetUp puts each back to a known state
// before the port is opened.
class TaxPanelLink : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ::setenv("ZAM_HOME", home_.path().c_str(), 1);
        // Must follow the setenv above, so that the paths, and with them the ini file, lie in this
        // test's temporary directory.
        host::setModulePaths();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::instrumentPorts = {};
        host::instrumentPorts.audiometerPort = 1;
        host::audiometerSettings = {};
        host::audiometerSettings.updateAudiometerControlsOnChange = true;
        host::audiometerBaudRates.fill(9600);
        host::moduleFlags.reset();
        link::identification = {};
        link::taxPanelSettings = {};
        link::replyBuffer.fill(0);
        sim::Config c;
        c.portIndex = 1;
        c.pollInterval = 100ms;
        c.takeOver = true;
        sim_ = &startSimulator(c);
        tax_ = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(*sim_, sim::Model::Tax100));
        // The simulator has to be running with its model attached before this, because the open
        // talks to the instrument. An assert is used since nothing later makes sense without a
        // port.
        ASSERT_EQ(link::openAudiometerPort(1, false), 0);
        host::instrumentPorts.audiometerType = 100;
        entries = shownPanel();
        // The panel is given addresses, so a test may change or reassign `entries` and `grids`
        // afterwards and the panel works on the new contents.
        panel.attach(&entries, &grids, &window);
        listening::setTAXPanelRegisters(&panel);
    }
    void TearDown() override {
        // Unregisters the panel while it still exists; the global pointer would otherwise dangle
        // once the fixture is destroyed.
        listening::setTAXPanelRegisters(nullptr);
        host::moduleFlags.reset();
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        ::unsetenv("ZAM_HOME");
    }

    // Command codes in order, leaving out 0x7FFF and folding repeats in a row into one, so a
    // command sent again does not upset a comparison: 0x1001, 0x1001, 0x1002 gives 0x1001, 0x1002.
    // Two separate commands of the same code in a row also count as one.
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        for (const auto& c : sim_->commands())
            if (c.code != 0x7FFF && (out.empty() || out.back() != c.code)) out.push_back(c.code);
        return out;
    }
    // The data blocks of the 0x1002 writes, with an identical block following another folded into
    // one. Two applies of unchanged settings therefore count as a single write unless the command
    // log is cleared between them.
    std::vector<std::vector<uint16_t>> writes() const {
        std::vector<std::vector<uint16_t>> out;
        for (const auto& c : sim_->commands())
            if (c.code == 0x1002 && (out.empty() || out.back() != c.data)) out.push_back(c.data);
        return out;
    }
    // A write reaches the simulator a moment after it is sent. The synchronous command returns
    // after the earlier ones have gone through, so call this before reading the bank or the
    // command log.
    void settle() { link::sendSyncCommand(1); }
    uint16_t reg(size_t i) const { return tax_->registers().get(i); }
    // Reads the key back from the file itself, so it shows what was saved and not what is in
    // memory.
    std::string ini(const std::string& key) const {
        return host::iniText(host::readINIValue(host::iniFilePath, "Audiometer Control Panel", key));
    }

    zam::ui::ScriptedUi ui;
    zam::testing::TempDir home_;
    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::TaxAudiometer> tax_;
    zam::audiogram::AudiogramDataGrids grids;
    zam::audiogram::TaxPanelEntries entries;
    RecordingWindow window;
    listening::TaxPanel panel;
};

// Each case changes a few choices on the default panel, applies it once, and checks the command
// order, the bank, the curve types, the markers and the ini file together.
TEST_F(TaxPanelLink, ApplyOnTheBank) {
    struct Case {
        const char* name;
        std::function<void(zam::audiogram::TaxPanelEntries&)> choose;
        std::array<int16_t, 2> typesBefore, typesAfter; // right, left
        // Only the registers that matter to the case; the defaults below supply the rest.
        std::map<size_t, uint16_t> registers;
    };
    const Case cases[] = {
        {"left Bone while Air-UCL", [](auto& e) { e.OutputListL.ListIndex = 2; }, {0, 1}, {0, 2}, {{5, 2}, {11, 1}}},
        {"right Phone while Air-UCL", [](auto& e) { e.OutputListR.ListIndex = 1; }, {1, 0}, {1, 0}, {{11, 1}}},
        {"right Phone while Aided", [](auto& e) { e.OutputListR.ListIndex = 1; }, {3, 0}, {0, 0}, {{11, 1}}},
        {"right Speaker while Air-HTL", [](auto& e) { e.OutputListR.ListIndex = 3; }, {0, 0}, {4, 0}, {{11, 3}}},
        {"right Left Channel", [](auto& e) { e.OutputListR.ListIndex = 4; }, {5, 0}, {5, 0}, {{11, 4}}},
        {"Pulsed and Output Reverse",
         [](auto& e) { e.SSOption1 = {true, false, false, true, true, false}; }, {0, 0}, {0, 0},
         {{0, 0x9292 | 0x0808}}},
        {"routing on both ears",
         [](auto& e) {
             e.InputListL.ListIndex = 5, e.SimulatorListL.ListIndex = 7;
             e.InputListR.ListIndex = 2, e.SimulatorListR.ListIndex = 3;
         },
         {0, 0}, {0, 0}, {{4, 5}, {6, 7}, {10, 2}, {12, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // r0 starts at 0x0909: the 0x0101 tone bits must be cleared and the 0x0808 bits kept,
        // giving 0x8888 on a default panel. The "Pulsed and Output Reverse" case adds 0x0202 and
        // 0x1010 to that, giving 0x9A9A.
        tax_->registers().setWords(std::vector<uint16_t>{0x0909, 1, 500, 3000, 0, 1, 0, 7, 1000, 4000, 0, 1, 0, 13});
        entries = shownPanel();
        c.choose(entries);
        grids.currentCurveType = c.typesBefore;
        sim_->clearCommands();
        panel.setAUDControlPanelRegisters();
        settle();
        EXPECT_TRUE(ui.messages().shown.empty());
        // The read has to come first, because the write returns the registers the panel does not
        // own as they were read.
        EXPECT_EQ(codes(), (std::vector<uint16_t>{0x1001, 0x1002}));
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].size(), 14u); // the TAX block alone
        EXPECT_EQ(grids.currentCurveType, c.typesAfter);
        // Exactly one marker per ear is shown, the left one shifted by 6: types {0, 2} show
        // markers 0 and 8.
        EXPECT_EQ(window.shownMarkers(), (std::vector<int>{c.typesAfter[0], c.typesAfter[1] + 6}));
        std::map<size_t, uint16_t> expected{{0, 0x8888}, {4, 0}, {5, 1}, {6, 0}, {10, 0}, {11, 1}, {12, 0}};
        // The case's values replace the defaults, so a register changed by mistake is caught as
        // well.
        for (auto [i, v] : c.registers) expected[i] = v;
        for (auto [i, v] : expected) EXPECT_EQ(reg(i), v) << "r" << i;
        // The bank is compared with the block that was sent, not with the seeded words; only r13
        // is also held to its seeded 13.
        for (size_t i : {1u, 2u, 3u, 7u, 8u, 9u, 13u}) EXPECT_EQ(reg(i), writes()[0][i]);
        EXPECT_EQ(reg(13), 13);
        EXPECT_EQ(ini("Left Output Destination"), std::to_string(entries.OutputListL.ListIndex));
        EXPECT_EQ(ini("Pulsed"), entries.SSOption1[0] ? "True" : "False");
    }
}

// The instrument gets usable values (input 0, output 1, simulator 1), while the record and the
// file keep -1, so the empty selection itself is remembered.
TEST_F(TaxPanelLink, AListWithNoSelectionSendsTheFallbackAndStoresMinusOne) {
    entries.InputListL.ListIndex = -1;
    entries.OutputListL.ListIndex = -1;
    entries.SimulatorListL.ListIndex = -1;
    grids.currentCurveType = {3, 1};
    panel.setAUDControlPanelRegisters();
    settle();
    EXPECT_EQ(reg(4), 0);
    EXPECT_EQ(reg(5), 1);
    EXPECT_EQ(reg(6), 1);
    EXPECT_EQ(link::taxPanelSettings.panelInputSourceL, -1);
    EXPECT_EQ(link::taxPanelSettings.panelOutputDestinationL, -1);
    EXPECT_EQ(ini("Left InputSource"), "-1");
    EXPECT_EQ(ini("Left Output Destination"), "-1");
    EXPECT_EQ(ini("Left Simulator Selection"), "-1");
    EXPECT_EQ(grids.currentCurveType[1], 1); // no destination: unchanged
}

TEST_F(TaxPanelLink, AFailedReadReportsTheDriverAndWritesNothing) {
    // Saves 3 as the earlier choice while the panel shows 2. If the file still says 3 at the end,
    // the failed apply did not store the new choice.
    link::taxPanelSettings.panelOutputDestinationL = 3;
    link::setAUDControlPanelToRegistery();
    entries.OutputListL.ListIndex = 2;
    grids.currentCurveType = {0, 0};
    sim_->clearCommands();
    sim_->aimFault(0x1001, sim::AimedFault::Refused);
    // Leaves an entry on the pointer stack, so that the report has something to clear; a depth of
    // -1 means the stack is empty.
    host::PushBusyPointer();
    panel.setAUDControlPanelRegisters();
    settle();
    EXPECT_EQ(codes(), std::vector<uint16_t>{0x1001}); // no 0x1002
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, "setAUDControlPanelRegisters_ERROR: " + link::commErrorText(-9024));
    EXPECT_EQ(host::PointerDepth(), -1); // the report emptied the stack
    EXPECT_EQ(ini("Left Output Destination"), "3");
    // Choosing destination 2 would have made the type 2 and r5 2, so the zeros here show that
    // neither the grid model nor the instrument was touched.
    EXPECT_EQ(grids.currentCurveType[1], 0);
    EXPECT_EQ(reg(5), 0);
}

TEST_F(TaxPanelLink, HandlersApplyOnlyWhenTheyMay) {
    int reversesEnded = 0;
    std::vector<int32_t> rePresented;
    // Right ear in reverse mode, left not. The callbacks read and clear this array, so the order
    // of the clicks below matters: the option click must come while the right is still on.
    std::array<bool, 2> reverse{true, false};
    panel.reverseOn = [&](int32_t ear) { return reverse[size_t(ear)]; };
    panel.endReverse = [&] {
        reverse = {false, false};
        ++reversesEnded;
    };
    panel.rePresentTone = [&](int32_t ear) { rePresented.push_back(ear); };
    // Chosen without a click, so the value waits in the entries until some handler applies the
    // panel.
    entries.OutputListR.ListIndex = 2;

    // While a listening loop runs, or lists are refilled: nothing, not even the modified flag.
    for (auto quiet : {+[] { host::moduleFlags.listeningLoopActive = true; },
                       +[] { host::moduleFlags.suppressControlEvents = -1; }}) {
        // Clears the flag set by the previous round, so each condition is tested alone. The unary
        // plus on the lambdas turns them into plain function pointers, as a braced list needs a
        // single type.
        host::moduleFlags.reset();
        quiet();
        sim_->clearCommands();
        panel.listClick(listening::TaxList::OutputListR);
        panel.listClick(listening::TaxList::SimulatorListL);
        panel.SSOption1_Click(0);
        settle();
        EXPECT_EQ(grids.getModifiedFlag(), 0);
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(reversesEnded, 0);
        EXPECT_TRUE(rePresented.empty());
    }
    host::moduleFlags.reset();

    // An option: applied, then the right reverse tone presented again.
    panel.SSOption1_Click(0);
    settle();
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    EXPECT_EQ(writes().size(), 1u);
    // Only ear 0 is presented again, because only its reverse flag is set.
    EXPECT_EQ(rePresented, std::vector<int32_t>{0});
    // A list: applied, then the reverse mode ends.
    sim_->clearCommands();
    // The command log was cleared just before: this write may carry the same block as the previous
    // one, and writes() would fold the two together.
    panel.listClick(listening::TaxList::SimulatorListR);
    settle();
    EXPECT_EQ(writes().size(), 1u);
    EXPECT_EQ(reversesEnded, 1);
    // The simulator list was clicked, yet r11 holds the output chosen earlier: a handler applies
    // the whole panel, not just its own list.
    EXPECT_EQ(reg(11), 2);

    // With the update setting off the record and the file stay.
    host::audiometerSettings.updateAudiometerControlsOnChange = false;
    entries.OutputListR.ListIndex = 3;
    sim_->clearCommands();
    panel.listClick(listening::TaxList::OutputListR);
    settle();
    EXPECT_TRUE(writes().empty());
    // Still 2 from the last apply, though the list now stands at 3.
    EXPECT_EQ(link::taxPanelSettings.panelOutputDestinationR, 2);
    EXPECT_EQ(ini("Right Output Destination"), "2");
}

TEST(CurrentEar, UpdateTableAndOrder) {
    RecordingWindow w;
    listening::updateCurrentEarLabels(w, 0);
    // The entry ear is set first and the curve data shown last, after the labels and captions have
    // changed. Labels 12 and 22 belong to the right ear, 3 and 21 to the left; the current ear's
    // pair gets C0FFFF and the other's 8000000F.
    EXPECT_EQ(w.log, (Log{"ear 0", "Label2 22 C0FFFF", "Label2 12 C0FFFF", "Label2 21 8000000F", "Label2 3 8000000F",
                          "curEarLabel RIGHT FF", "RECD (Right ear) / REDD (Right ear)",
                          "displayAudiometricCurveData"}));
    // Only 0 means right; any other value, -1 included, is treated as left.
    for (int32_t left : {1, -1, 7}) {
        w.log.clear();
        listening::updateCurrentEarLabels(w, left);
        EXPECT_EQ(w.log, (Log{"ear 1", "Label2 22 8000000F", "Label2 12 8000000F", "Label2 21 C0FFFF",
                              "Label2 3 C0FFFF", "curEarLabel LEFT 966823", "RECD (Left ear) / REDD (Left ear)",
                              "displayAudiometricCurveData"}));
    }
    // A failing step is skipped; the RECD and REDD boxes still follow the ear.
    w.log.clear();
    w.failOn = "curEarLabel";
    listening::updateCurrentEarLabels(w, 0);
    EXPECT_EQ(w.log.back(), "displayAudiometricCurveData");
    // Eight steps normally, less the one that threw before it was logged.
    EXPECT_EQ(w.log.size(), 7u);
}

TEST(CurrentEar, Label2SelectsItsEar) {
    // The first log line shows which ear was selected. Index 4 belongs to neither ear and must
    // leave the window untouched.
    const std::map<int32_t, std::string> table{{3, "ear 1"}, {21, "ear 1"}, {12, "ear 0"}, {22, "ear 0"}, {4, ""}};
    for (const auto& [index, first] : table) {
        RecordingWindow w;
        listening::Label2_Click(w, index);
        EXPECT_EQ(w.log.empty() ? "" : w.log.front(), first) << index;
    }
}

TEST(PanelLists, FilledThenAt30dBAnd1000Hz) {
    zam::ui::ScriptedUi ui;
    host::moduleFlags.reset();
    host::audiometerSettings = {};
    host::audiometerSettings.defaultAmplitudeIncrement = 2.5f;
    RecordingWindow w;
    int clicks = 0;
    // Filling a list may raise its Click, so the handler counts only those that arrive while
    // events are not suppressed.
    for (auto l : {graphics::PanelList::cmbAmpR, graphics::PanelList::cmbAmpL, graphics::PanelList::cmbAmpMQ7R,
                   graphics::PanelList::cmbAmpMQ7L})
        w.levels[l].onClick = [&] { clicks += host::moduleFlags.suppressControlEvents == 0; };
    listening::fillFrequencyLevelCombos(w);
    EXPECT_EQ(clicks, 0); // the handlers stayed quiet
    EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);
    for (auto& [which, list] : w.frequencies) {
        ASSERT_EQ(list.ListCount(), 11);
        EXPECT_EQ(list.items.front().text, " 125 Hz");
        EXPECT_EQ(list.items[4].text, " 1  KHz");
        EXPECT_EQ(list.items[5].text, " 1.5  KHz");
        EXPECT_EQ(list.items.back().data, 8000);
        EXPECT_EQ(list.ItemData(list.ListIndex()), 1000);
    }
    // Nothing in the test touched this map, so the four entries come from the fill itself.
    EXPECT_EQ(w.frequencies.size(), 4u);
    ASSERT_EQ(w.levels.size(), 4u);
    for (auto& [which, list] : w.levels) {
        // (110 - -10) / 2.5 + 1 = 49. Level data is in tenths of a dB, so 300 below is 30 dB.
        EXPECT_EQ(list.ListCount(), 49); // -10 to 110 dB at 2.5 dB
        EXPECT_EQ(list.ItemData(list.ListIndex()), 300);
    }

    // A new test: back to 30 dB and 1000 Hz; a list without the item keeps its choice.
    auto& mq7 = w.levels[graphics::PanelList::cmbAmpMQ7L];
    w.levels[graphics::PanelList::cmbAmpR].setListIndex(2);
    // Item 16 is the 30 dB one: -10 + 16 * 2.5 = 30. With it gone the level can't be found, and
    // the list must stay at position 3.
    mq7.items.erase(mq7.items.begin() + 16);
    mq7.setListIndex(3);
    w.frequencies[graphics::FrequencyList::cmbFrequencyL].setListIndex(0);
    listening::initializeAmpAndFrequency(w);
    EXPECT_EQ(w.levels[graphics::PanelList::cmbAmpR].ItemData(w.levels[graphics::PanelList::cmbAmpR].ListIndex()), 300);
    EXPECT_EQ(mq7.ListIndex(), 3);
    // Position 4 is 1000 Hz, moved back from the 125 Hz chosen above.
    EXPECT_EQ(w.frequencies[graphics::FrequencyList::cmbFrequencyL].ListIndex(), 4);
    EXPECT_TRUE(ui.messages().shown.empty());
}

} // namespace
} // namespace listeningtest
