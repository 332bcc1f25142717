// The VORP front panel end to end, as a new user meets it: the module program on an empty
// module folder, a simulated VORP in the test's process on the settings' audiometer port, a
// Noah store with a selected client and a current user.
#include "app/document.h"
#include "program_session.h"
#include "app/listening_adapter.h"
#include "app/run.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"

#include "controls/morph_listbox.h"
#include "graphics/audiogram_graphics.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/pictures.h"
#include "host/paths.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/vorp_registers.h"
#include "link/vostcom_binding.h"
#include "listening/vorp_panel_widgets.h"
#include "testing/sim_fixture.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace zam;
namespace fs = std::filesystem;
namespace sim = korva::sim;
using namespace std::chrono_literals;

namespace {

using namespace zam::apptest;




// Runs the whole program in the test's process against a simulated instrument. A test acts on the
// panel's widgets, then looks at the instrument's side: reg for its register bank, heard for the
// commands that reached it. Commands arrive some time after a click, so those checks mostly sit
// inside waitFor.
class VorpPanelProgram : public zam::testing::SimulatorTest {
protected:
    // Everything here must stand before app::runModule starts, because the program picks up its
    // folder, store and port as it comes up.
    void SetUp() override {
        SimulatorTest::SetUp();
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home.path() / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        // These globals belong to the process and outlast a test, so what an earlier test left
        // would otherwise reach the next start.
        host::noahSession = {};
        host::moduleFlags.reset();
        host::audiometerSettings = {};
        host::instrumentPorts = {};
        host::autoBaudSearch = false;
        link::identification = {};
        link::scanState = {};
        tool("create-client 1234 Demo Client 1958-04-23");
        const std::string session = tool("create-session 1234");
        // Only the first line of the tool's output goes into the select command. Without a line
        // break find_first_of gives npos and the whole output is used.
        tool("select 1234 " + session.substr(0, session.find_first_of("\r\n")));
        tool("create-user Tester T1");
        // The first start writes COM2 as the audiometer's port: the VORP stands there.
        sim::Config c;
        // The index counts from zero, so 1 is the COM 2 that the found message names later.
        c.portIndex = 1;
        c.pollInterval = 100ms;
        sim_ = &startSimulator(c);
        // The cast is unchecked and holds only while the model asked for is Vorp.
        vorp_ = std::static_pointer_cast<sim::VorpAudiometer>(sim::attachModel(*sim_, sim::Model::Vorp));
    }
    void TearDown() override {
        // The program's ports are closed before the base class's own teardown runs, which
        // therefore comes last.
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        unsetenv("ZAM_HOME");
        host::noahSession = {};
        host::instrumentPorts = {};
        SimulatorTest::TearDown();
    }
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home.path() / "noah.sqlite").string() + " " + args);
        // An ASSERT cannot stand in a function that returns a value, so a failed tool call is
        // recorded and the test goes on with its output.
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        // Drops 0x7FFF and folds repeats that follow each other: 0x1002, 0x7FFF, 0x1002, 0xD1
        // becomes 0x1002, 0xD1.
        for (const auto& c : sim_->commands())
            if (c.code != 0x7FFF && (out.empty() || out.back() != c.code)) out.push_back(c.code);
        return out;
    }
    // Looks through the whole log since the last clearCommands; clear it before the step under
    // test, or an older command satisfies the check.
    bool heard(uint16_t code) const {
        const auto c = codes();
        return std::find(c.begin(), c.end(), code) != c.end();
    }
    // Reads the simulator's bank directly, without the link, so it shows what the instrument holds
    // and not what the panel believes.
    uint16_t reg(size_t i) const { return vorp_->registers().get(i); }
    static void screenshot(QWidget& w, const std::string& name) {
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString("vorp-panel-" + name + ".png"));
    }

    zam::testing::TempDir home;
    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::VorpAudiometer> vorp_;
};

// A default point means the centre. QPoint(0, 0) is null too, so the top left pixel cannot be
// asked for. A failed ASSERT leaves only this function, and the caller carries on.
void click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    if (at.isNull()) at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(VorpPanelProgram, FoundFollowedAndChangedFromThePanel) {
    // Declared outside the program's run so that messages shown during the exit can still be read
    // after it.
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        auto* adapter = dynamic_cast<app::ListeningAdapter*>(&w->seams().listening);
        ASSERT_NE(adapter, nullptr);
        listening::VORPPanel& panel = adapter->vorpPanel();
        listening::VORPPanelWidgets* widgets = adapter->vorpWidgets();
        ASSERT_NE(widgets, nullptr);
        auto find = [&](const char* name) { return widgets->control(name); };
        auto text = [&](const char* name) {
            auto* l = qobject_cast<QLabel*>(find(name));
            return l ? l->text().toStdString() : std::string("<none>");
        };
        auto showsPicture = [&](const char* name, const std::string& path) {
            const QImage* p = w->graphsPanel().graphics().pictures().get(host::findPathIgnoringCase(path));
            // Copies of a QImage that share their data share the cache key, so equal keys mean the
            // control shows this very picture, with no pixels compared.
            return p && find(name)->property("zamPictureKey").toLongLong() == p->cacheKey();
        };

        // The toolbar's check finds the VORP and identifies the client and the user to it.
        sim_->clearCommands();
        // The check further down expects exactly one message, counted from here.
        ui.messages().shown.clear();
        auto* check = w->findChild<QToolButton*>("check");
        ASSERT_NE(check, nullptr);
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
        // The checks after this do not wait, so 0xD1 and 0xA6 must already be in the log when the
        // first register write is heard.
        ASSERT_TRUE(waitFor([&] { return heard(0x1002); }));
        EXPECT_EQ(host::instrumentPorts.audiometerType, 135);
        EXPECT_TRUE(heard(0xD1));
        EXPECT_TRUE(heard(0xA6));
        // The low four bits carry the identification's marks; the last line of the test expects
        // them back at 0.
        EXPECT_EQ(reg(24) & 0x000F, 0x000D);
        ASSERT_TRUE(waitFor([&] { return w->SSTab1->currentIndex() == 6; }));
        QWidget* page = w->commands().TabFrame1[6];
        ASSERT_TRUE(waitFor([&] { return find("crvGrpVORP_L")->isVisible(); }));
        EXPECT_LT(find("crvGrpVORP_L")->x(), page->width() / 2);
        EXPECT_GT(find("crvGrpVORP_R")->x(), page->width() / 2);
        EXPECT_LT(find("outputButtonImgL")->x(), page->width() / 2);
        screenshot(*w->SSTab1, "defaults");

        // Pulse, "Bone" in the opened left output frame, a left level: each reaches the bank.
        click(find("VorpBtnImage_2"));
        // The mask has one bit in each byte, and comparing with the full mask demands both; a test
        // for non-zero would pass with one.
        ASSERT_TRUE(waitFor([&] { return (reg(0) & 0x0202) == 0x0202; }));
        QWidget* output = find("outputButtonImgL");
        click(output, QPoint(output->width() - 4, output->height() / 2));
        ASSERT_TRUE(find("outputFrameL")->isVisible());
        // The height is given in twips, 1440 to the inch: at 96 dpi 3105 makes 207 pixels, and one
        // less is allowed for rounding.
        EXPECT_GE(find("outputFrameL")->height(), 3105 * page->logicalDpiX() / 1440 - 1);
        screenshot(*w->SSTab1, "output-open");
        click(find("outputButtonSelectImgL_1"));
        // The item's suffix is not the register's value: item 1, "Bone", writes 2.
        ASSERT_TRUE(waitFor([&] { return reg(5) == 2; }));
        EXPECT_FALSE(find("outputFrameL")->isVisible());
        EXPECT_EQ(text("outputButtonLabelL"), "Bone");
        auto* levels = static_cast<controls::MorphListBox*>(find("vorpAmpListL"));
        click(levels, QPoint(levels->width() / 2, 5)); // the first item shown
        ASSERT_GE(levels->model().ListIndex(), 0);
        const int level = levels->model().ItemData(levels->model().ListIndex());
        // The list holds whole decibels and the register hundredths, so 45 is sent as 4500. A
        // negative level wraps in the unsigned word: -10 becomes 64536.
        ASSERT_TRUE(waitFor([&] { return reg(3) == uint16_t(level * 100); }));

        // The instrument's own controls, then one pass as the listening loop makes it.
        auto& bank = vorp_->registers();
        // Written straight into the bank, so the panel learns of these values only from the
        // register read below.
        bank.set(2, 2000);
        bank.set(3, 4500);
        bank.set(5, 2);
        bank.setBits(0, 0x0202 | 0x1010);
        bank.setBits(1, 0x0808);
        bank.set(15, 200);
        link::VORPRegisterBlock block;
        ASSERT_EQ(link::readVORPRegisters(block), 0);
        // The block must be handed over before the update, which draws the labels, pictures and
        // sides from it.
        panel.setVORPAudControlPanelRegisters(block);
        panel.VORPUpdateFrontPanel(true);
        EXPECT_EQ(text("vorpFrequencyLabel"), "   2000 Hz");
        EXPECT_EQ(text("vorpAmpLabelL"), "45");
        EXPECT_EQ(text("outputButtonLabelL"), "Bone");
        EXPECT_TRUE(showsPicture("VorpBtnImage_2", panel.paths.buttonPressed));
        EXPECT_TRUE(showsPicture("VorpBtnImage_5", panel.paths.buttonAttention));
        EXPECT_EQ(levels->model().ListCount(), 66);
        EXPECT_EQ(static_cast<controls::MorphListBox*>(find("vorpAmpListR"))->model().ListCount(), 66);
        EXPECT_GT(find("crvGrpVORP_L")->x(), page->width() / 2); // the sides exchanged
        screenshot(*w->SSTab1, "reversed-boost-2dB");
        ASSERT_EQ(ui.messages().shown.size(), 1u);
        EXPECT_EQ(ui.messages().shown[0].text, "Audiometer: KORVA VORP Audiometer found @ COM 2 at baudrate: 9600");
        // Emptied so that whatever is found after the run was shown from here on, and counts as a
        // failure.
        ui.messages().shown.clear();

        // A left drag on the talkback bar moves its knob and readout; the release sends the volume.
        QWidget* bar = find("volumeBarImg_0");
        QWidget* knob = find("volumeKnobPic_0");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(knob, nullptr);
        // Higher on the bar is louder: a quarter down reads about 80, three quarters down about
        // 60.
        const int x = bar->width() / 2, quarter = bar->height() / 4;
        // Pixels become twips on the way, so a step either side of the exact quarter is fine.
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, quarter));
        EXPECT_NEAR(panel.state.talkbackVolume, 80, 1);
        QTest::mouseMove(bar, QPoint(x, 3 * quarter));
        // Kept so that the readout and the sent volume are checked against the exact value
        // reached, whichever way the pixels rounded.
        const int16_t dragged = panel.state.talkbackVolume;
        EXPECT_NEAR(dragged, 60, 1);
        EXPECT_EQ(text("Label2_50"), std::to_string(dragged));
        EXPECT_NEAR(knob->geometry().center().y(), bar->y() + 3 * quarter, 2);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 3 * quarter));
        // The register holds hundredths relative to 70, so 60 is sent as -1000; the cast brings
        // back the sign of the unsigned word.
        EXPECT_TRUE(waitFor([&] { return static_cast<int16_t>(reg(18)) == (dragged - 70) * 100; })) << reg(18);
        screenshot(*w->SSTab1, "talkback-bar-dragged");

        // File > Exit clears the identification's marks.
        QAction* exit = w->findChild<QAction*>("Mnuaudexit");
        ASSERT_NE(exit, nullptr);
        exit->trigger();
    });
    EXPECT_EQ(status, 0);
    for (const auto& m : ui.messages().shown) ADD_FAILURE() << "at exit: " << m.text;
    // The simulator belongs to the test and not to the program, so its bank can still be read
    // after the program has ended.
    EXPECT_EQ(reg(24) & 0x000F, 0);
}

} // namespace
