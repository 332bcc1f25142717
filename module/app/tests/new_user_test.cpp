// The module program end to end, as a new user meets it: a first start on an empty module
// folder with a simulated audiometer on the settings' port, a check, thresholds typed and
// saved, an exit, and a second start on the saved test.
#include "app/document.h"
#include "app/run.h"
#include "app/comm_setup_form.h"
#include "app/settings_windows.h"

#include "window/flex_grid_view.h"
#include "window/entry_views.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "realear/target_form.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "program_session.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace zam;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace zam::apptest;

class NewUser : public ::testing::Test {
protected:
    // Builds the world of a new user: an empty module folder with the pictures linked in, a
    // separate folder for the simulated ports, and a database with one client and one session. The
    // environment is set before freshProgramState() and before the program starts. NOAH_DB is
    // removed so that a value from the caller's shell does not reach the test.
    NewUser() {
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        freshProgramState();
        tool("create-client 1001 Demo Client 1958-04-23");
        // The tool prints the new session's number. std::stoi throws on other output, so a failed
        // call stops the fixture here.
        session = std::stoi(tool("create-session 1001"));
        // Selecting a session without an action makes the next start a new test; the later calls
        // that add an action's number make it an existing one.
        tool("select 1001 " + std::to_string(session));
    }
    // The ports are closed first. The temporary folders are members and are removed after this
    // body has run, so they still exist while the ports close.
    ~NewUser() override {
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        unsetenv("ZAM_HOME");
        unsetenv("VOSTCOM_DEVICE_DIR");
        link::setVostComPath(vostComBefore);
        freshProgramState();
    }
    // Runs the database tool on this test's own database and returns what it printed. The check is
    // an EXPECT because gtest's fatal assertions cannot be used in a function that returns a
    // value; a caller therefore still gets the text of a failed call.
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home / "noah.sqlite").string() + " " + args);
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    static void screenshot(QWidget& w, const std::string& name) {
        // Pictures are written to the current directory, and only when ZAM_SCREENSHOTS is set, so
        // an ordinary run leaves no files behind.
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString(name + ".png"));
    }
    zam::testing::TempDir home, devices;
    int session = 0;
    // Member initializers run before the constructor's body, so this holds the path as it was
    // before the fixture changed it.
    const std::string vostComBefore = link::vostComPath();
};

using Cells = std::vector<std::vector<std::string>>;

// Copies the text of the whole grid, row 0 and column 0 included, so that two starts can be
// compared in one step and a stray change in an untouched cell shows too.
Cells cells(const audiogram::FlexGridModel& grid) {
    Cells out(static_cast<size_t>(grid.Rows()));
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) out[static_cast<size_t>(r)].push_back(grid.TextMatrix(r, c));
    return out;
}

using Shown = std::vector<std::pair<std::string, std::string>>; // text, caption

// Keeps the order in which the boxes appeared. Comparing the whole list checks at once that no box
// is missing, extra or out of turn.
Shown shown(ui::ScriptedUi& ui) {
    Shown out;
    for (const auto& m : ui.messages().shown) out.emplace_back(m.text, m.caption);
    return out;
}

std::string ini(const std::string& section, const std::string& key) {
    // Goes to the ini file's path at each call, so a test sees what the program has stored rather
    // than the setting it holds in memory.
    return host::iniText(host::readINIValue(host::iniFilePath, section, key));
}


void clickTab(QTabWidget* tabs, int index) {
    // The click goes through the tab bar, as a user's would, so the handlers of a tab change run.
    // The tab must be in view for its rectangle to be hit.
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Clicks the cell and types into it, as at the keyboard.
void typeInto(window::FlexGridView* grid, int row, int col, const char* keys) {
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(row, col).center());
    for (const char* k = keys; *k; ++k) {
        // A carriage return in the keys stands for the Return key: "40\r" becomes the keys 4, 0
        // and Return.
        if (*k == '\r')
            QTest::keyClick(grid, Qt::Key_Return);
        else
            QTest::keyClick(grid, *k);
    }
}

// Clicks into the box and types the text at the keyboard.
void typeText(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QApplication::processEvents(); // the focus handler's selection
    for (QChar c : text) {
        // QTest's key click with a char is meant for ASCII. The letter U+0141 is 321, above the
        // limit of 128, so it takes the other branch.
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            // Carries the character as the event's text, which is what Qt's text boxes insert.
            // They insert on the press, so no release is sent.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
    }
}

// A null pointer also ends at the last line, as qobject_cast gives null for null. A box that was
// not found thus fails the comparison with a readable text instead of crashing the test.
QString boxText(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* text = qobject_cast<QTextEdit*>(box)) return text->toPlainText();
    return "(no text box)";
}

// The notes typed at the first start and what the second start shows of them.
struct Note {
    // The object name by which findChild looks up the box in the window.
    const char* box;
    QString typed, shown;
};
// Both starts walk this one list: the first types each text, the second compares what came back.
// The two texts differ where a letter cannot be stored and returns as "?".
const std::vector<Note>& typedNotes() {
    static const std::vector<Note> notes{
        {"notesText_0", "Tinnitus right", "Tinnitus right"},
        {"notesText_1", QString::fromUtf8("Pan \u0141ukasz, left ear"), "Pan ?ukasz, left ear"},
        {"reliabilityText_0", "good", "good"},
        {"reliabilityText_1", "fair", "fair"},
        {"STtext_0", "Weber midline", "Weber midline"},
        {"STtext_1", QString::fromUtf8("Stenger \u0142 negative"), "Stenger ? negative"},
    };
    return notes;
}

} // namespace

// The boxes of the RECD and REDD rows.
std::vector<std::string> recdBoxes(window::frmvelaud& w) {
    // The RECD boxes come first, then the REDD boxes, so one comparison covers both rows.
    std::vector<std::string> out;
    for (auto* row : {&w.entry().AudDataBoxRECD, &w.entry().AudDataBoxREDD})
        for (QLineEdit* b : *row) out.push_back(b->text().toStdString());
    return out;
}

// Takes one ear through the work with an analyzer: thresholds typed, a target made from them and
// sent, the RECD measured, all saved. A second start then shows which of the results were stored.
TEST_F(NewUser, CreatesAndSendsATargetAndMeasuresTheRecdOfTheRightEar) {
    // The audiometer on COM2 and, on the analyzer's default port COM3, a simulated MQ7.
    SimulatorProcess tax(devices.path(), 2, home / "korva-sim.log");
    SimulatorProcess mq7(devices.path(), 3, home / "korva-sim-mq7.log", "mq7");
    // The wait also ends when a simulator has exited, so one that cannot start is reported at once
    // with its log instead of after the full timeout.
    ASSERT_TRUE(waitFor([&] { return (fs::exists(devices / "COM2") && fs::exists(devices / "COM3")) || !tax.running() || !mq7.running(); }));
    ASSERT_TRUE(fs::exists(devices / "COM3")) << slurp(home / "korva-sim-mq7.log");

    // The right ear's first column at 500, 1000 and 2000 Hz: NAL-RP gives 12, 24 and 25.
    const std::vector<std::pair<int, const char*>> thresholds{{2, "40\r"}, {4, "50\r"}, {6, "60\r"}};
    const std::vector<std::string> empty(20, "");
    std::vector<std::string> measured;
    {
        ui::ScriptedUi ui;
        // Set at the callback's last line. A fatal assertion returns from the callback alone, so
        // the check after runModule is what tells that the steps ran to their end.
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            // Timer1 belongs to the start-up. Waiting until it is idle keeps the start-up's own
            // check of the instruments from mixing with the steps below.
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            clickTab(w->SSTab1, 1);
            ASSERT_TRUE(waitFor([&] { return w->CrvGrid2View->isVisible(); }));
            // Row 2 is 500 Hz, row 4 is 1000 Hz and row 6 is 2000 Hz; column 1 is the right ear's
            // air curve.
            for (const auto& [row, keys] : thresholds) typeInto(w->CrvGrid2View, row, 1, keys);
            ui.messages().shown.clear();

            // Tools > Create Target Curve: NAL-RP on the right ear, created and sent.
            auto* item = w->findChild<QAction*>("mnuCTrgC");
            ASSERT_NE(item, nullptr);
            bool used = false;
            // Queued before the trigger, because trigger() does not return while the target window
            // is open. The callback runs in that window's event loop and closes it with reject().
            // Without the window it leaves `used` false.
            QTimer::singleShot(0, [&] {
                auto* form = w->findChild<realear::TargetForm*>();
                if (!form) return;
                screenshot(*form, "new-user-target-window");
                form->List2->setCurrentRow(0);
                QTest::mouseClick(form->SSCommand3, Qt::LeftButton);
                QTest::mouseClick(form->SSCommand1, Qt::LeftButton);
                screenshot(*form, "new-user-target-created");
                used = true;
                form->reject();
            });
            item->trigger();
            ASSERT_TRUE(used);
            // The three thresholds add up to 150, and 0.05 of that is 7.5 for every row. Then 0.31
            // of the row's threshold and the row's constant are added: 7.5 + 12.4 - 8 = 11.9,
            // shown as 12; 7.5 + 15.5 + 1 = 24; 7.5 + 18.6 - 1 = 25.1, shown as 25.
            EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(2, 6), "12");
            EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(4, 6), "24");
            EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(6, 6), "25");
            EXPECT_EQ(w->grids().CrvGridHdr2.TextMatrix(1, 6), "NAL-RP");
            EXPECT_EQ(shown(ui), (Shown{{"Target curve has been sent to the analyzer.", "KORVA Audiometer Module"}}));

            // The right ear's Air HTL box makes it the ear; the RECD button measures it.
            clickTab(w->SSTab1, 0);
            ASSERT_TRUE(waitFor([&] { return w->CrvLblR[0]->isVisible(); }));
            QTest::mouseClick(w->CrvLblR[0], Qt::LeftButton, Qt::NoModifier, QPoint(6, w->CrvLblR[0]->height() / 2));
            EXPECT_EQ(w->entry().ear.selectedEar, 0);
            clickTab(w->SSTab1, 1);
            ASSERT_TRUE(waitFor([&] { return w->entry().SSCommand3->isVisible(); }));
            ui.messages().shown.clear();
            QTest::mouseClick(w->entry().SSCommand3, Qt::LeftButton);
            // The list was cleared just before the click, so an empty list means that the
            // measurement ran through without a message or a question.
            EXPECT_EQ(shown(ui), Shown{});
            // Kept for the second start, which compares its boxes with these values.
            measured = recdBoxes(*w);
            EXPECT_EQ(measured, (std::vector<std::string>{"6", "7", "8", "9", "11", "12", "14", "14", "15", "16",
                                                          "20", "12", "10", "9", "13", "15", "18", "20", "17", "16"}));
            screenshot(*w, "new-user-recd-measured");

            auto* save = w->findChild<QAction*>("Save");
            QTest::mouseClick(w->findChild<QToolBar*>("Toolbar1")->widgetForAction(save), Qt::LeftButton);
            EXPECT_EQ(shown(ui).back().first, "AUDIO session has been saved to NOAH Database.");
            // The exit asks about saving even after a save. The answer is queued before close()
            // because the question comes up inside that call.
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(status, 0);
    }

    // The tool prints a heading and then one line for each action, with tabs between the fields.
    // Two lines therefore mean that the save made exactly one action.
    const auto lines = QString::fromStdString(tool("list 1001")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Field 1 of the action's line is its number. Naming it makes the next start open the saved
    // test.
    tool("select 1001 " + std::to_string(session) + " " + lines[1].split('\t')[1].toStdString());
    // Both starts run in one process, so the program's global state has to be put back by hand, or
    // the second start could show values left from the first instead of stored ones.
    freshProgramState();
    {
        ui::ScriptedUi ui;
        bool ran = false;
        app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            clickTab(w->SSTab1, 0);
            ASSERT_TRUE(waitFor([&] { return w->CrvLblR[0]->isVisible(); }));
            // Picks the right ear again, so that the boxes read below belong to the ear that was
            // measured.
            QTest::mouseClick(w->CrvLblR[0], Qt::LeftButton, Qt::NoModifier, QPoint(6, w->CrvLblR[0]->height() / 2));
            clickTab(w->SSTab1, 1);
            EXPECT_EQ(recdBoxes(*w), measured);
            // The target column is not stored.
            EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(4, 6), "");
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
    }
}

// Covers the plain path of a first day: the check, typing, the save and the exit by the menu. The
// second start then has to show the same grid and notes and close without a question.
TEST_F(NewUser, ChecksTheAudiometerTypesThresholdsSavesThemAndFindsThemAtTheNextStart) {
    // A first start writes COM2 as the audiometer's port; the simulated TAX stands there.
    SimulatorProcess tax(devices.path(), 2, home / "korva-sim.log");
    ASSERT_TRUE(waitFor([&] { return fs::exists(devices / "COM2") || !tax.running(); }));
    ASSERT_TRUE(fs::exists(devices / "COM2")) << slurp(home / "korva-sim.log");

    // Thresholds of the right ear's first column at 250, 500 and 1000 Hz.
    struct Cell {
        int row, col;
        const char* keys;
        const char* text;
    };
    // Rows 1, 2 and 4 are 250, 500 and 1000 Hz. The keys end with Return, which enters the value;
    // the text is what the cell then holds.
    const Cell typed[] = {{1, 1, "15\r", "15"}, {2, 1, "20\r", "20"}, {4, 1, "35\r", "35"}};
    Cells saved;
    {
        ui::ScriptedUi ui;
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            // The fixture selected a session but no action, hence a new test.
            EXPECT_EQ(host::noahSession.sessionMode, host::kNewTest);
            EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "2");
            EXPECT_TRUE(host::autoBaudSearch); // the settings' default
            // The start-up's own check finds the audiometer, so it asks nothing.
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            EXPECT_TRUE(host::audiometerSettings.audiometerConnected);
            EXPECT_EQ(host::instrumentPorts.audiometerType, 100);
            EXPECT_TRUE(ui.messages().shown.empty());

            // The toolbar's check: with automatic search on, the search reports the TAX.
            auto* check = w->findChild<QToolButton*>("check");
            ASSERT_NE(check, nullptr);
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2)); // its body
            // One box is expected for the whole search. An ASSERT, since the later steps need the
            // audiometer found.
            ASSERT_EQ(shown(ui), (Shown{{"Audiometer: KORVA Audiometer found @ COM 2 at baudrate: 9600",
                                         "KORVA Audiometer Module"}}));
            EXPECT_EQ(host::instrumentPorts.audiometerType, 100);
            // The program counts ports from 0 while the ini file and the messages count from 1:
            // index 1 here is the "2" read from the file above and the "COM 2" in the message.
            EXPECT_EQ(host::instrumentPorts.audiometerPort, 1);
            EXPECT_EQ(ini("BaudRates Audiometer", "BaudRate1"), "9600");
            EXPECT_EQ(w->SSTab1->currentIndex(), 0);

            clickTab(w->SSTab1, 1);
            ASSERT_TRUE(waitFor([&] { return w->CrvGrid2View->isVisible(); }));
            for (const auto& c : typed) typeInto(w->CrvGrid2View, c.row, c.col, c.keys);
            // Read back after all three are typed, so that a later entry that disturbed an earlier
            // cell would show.
            for (const auto& c : typed) EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(c.row, c.col), c.text);
            // The whole grid as it stands before the save, for the second start to match.
            saved = cells(w->grids().CrvGrid2);
            for (const Note& n : typedNotes()) {
                auto* box = w->findChild<QWidget*>(n.box);
                ASSERT_NE(box, nullptr) << n.box;
                ASSERT_TRUE(box->isVisible()) << n.box;
                typeText(box, n.typed);
                // The box itself still holds the letters outside the code page. They turn into "?"
                // only on the way through the store, as the second start shows.
                EXPECT_EQ(boxText(box), n.typed) << n.box;
            }
            screenshot(*w, "new-user-notes-typed");

            ui.messages().shown.clear();
            auto* save = w->findChild<QAction*>("Save");
            ASSERT_NE(save, nullptr);
            QWidget* saveButton = w->findChild<QToolBar*>("Toolbar1")->widgetForAction(save);
            ASSERT_NE(saveButton, nullptr);
            QTest::mouseClick(saveButton, Qt::LeftButton);
            EXPECT_EQ(shown(ui), (Shown{{"AUDIO session has been saved to NOAH Database.", "KORVA NOAH Audiometer Module"}}));

            // The flag stays set after a save, so the exit asks again.
            ui.messages().shown.clear();
            // No leaves the saved action as it is, and the list below still has one action.
            ui.messages().answers = {ui::mb::No};
            auto* file = w->findChild<QMenu*>("mnuAudFile");
            auto* exit = w->findChild<QAction*>("Mnuaudexit");
            ASSERT_NE(file, nullptr);
            ASSERT_NE(exit, nullptr);
            ASSERT_TRUE(file->actions().contains(exit));
            // popup() returns at once, unlike exec(), so the test can go on to wait for the menu
            // and click its exit item. The position is the lower left corner of the menu's title,
            // where a user would see it open.
            file->popup(w->menuBar()->mapToGlobal(w->menuBar()->actionGeometry(file->menuAction()).bottomLeft()));
            ASSERT_TRUE(waitFor([&] { return file->isVisible(); }));
            QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->actionGeometry(exit).center());
            EXPECT_EQ(shown(ui), (Shown{{"Do you want to save the changes?", "Exiting Audigrams"}}));
            // An empty queue shows that the question took the answer.
            EXPECT_TRUE(ui.messages().answers.empty());
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(status, 0);
    }

    // The save made the session's one action; the user picks it in Noah and starts again.
    const std::string list = tool("list 1001");
    const auto lines = QString::fromStdString(list).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << list; // the heading and one action
    const auto fields = lines[1].split('\t');
    // Guards the fixed field numbers below: session, action, kind and one more.
    ASSERT_GE(fields.size(), 4) << list;
    EXPECT_EQ(fields[0].toInt(), session);
    EXPECT_EQ(fields[2], "1"); // an audiogram
    EXPECT_EQ(fields[3], "200");
    tool("select 1001 " + std::to_string(session) + " " + fields[1].toStdString());
    freshProgramState();
    {
        ui::ScriptedUi ui;
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(host::noahSession.sessionMode, host::kExistingTest);
            EXPECT_FALSE(host::autoBaudSearch); // read only when a module opens on a new test
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            EXPECT_TRUE(ui.messages().shown.empty());
            // Compared before any tab is clicked, so the values come from loading the test and not
            // from a later step.
            EXPECT_EQ(cells(w->grids().CrvGrid2), saved);
            clickTab(w->SSTab1, 1);
            ASSERT_TRUE(waitFor([&] { return w->CrvGrid2View->isVisible(); }));
            // The notes come back; a character outside the record's code page as "?".
            for (const Note& n : typedNotes()) EXPECT_EQ(boxText(w->findChild<QWidget*>(n.box)), n.shown) << n.box;
            screenshot(*w, "new-user-second-start");
            w->close(); // nothing changed: nothing asked
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(status, 0);
        // Checked again after the program has ended, as a question at the close would have come
        // after the check inside the callback.
        EXPECT_TRUE(ui.messages().shown.empty());
    }
}

// Covers sending without an audiometer: all curves at once, then a single curve that is empty,
// then the exit from a test that was never saved.
TEST_F(NewUser, SendsTypedThresholdsToASimulatedAnalyzer) {
    // An MQ4 on the analyzer's port: a first start names COM2 for both, and the start-up moves
    // the analyzer to the next port, COM3. No audiometer answers on COM2.
    SimulatorProcess mq4(devices.path(), 3, home / "korva-sim.log", "mq4");
    ASSERT_TRUE(waitFor([&] { return fs::exists(devices / "COM3") || !mq4.running(); }));
    ASSERT_TRUE(fs::exists(devices / "COM3")) << slurp(home / "korva-sim.log");

    ui::ScriptedUi ui;
    ui.messages().answers = {ui::mb::No}; // the start-up's question about the missing audiometer
    bool ran = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        // The queued No is gone, so the start-up did ask about the audiometer.
        EXPECT_TRUE(ui.messages().answers.empty());
        ui.messages().shown.clear();

        clickTab(w->SSTab1, 1);
        ASSERT_TRUE(waitFor([&] { return w->CrvGrid2View->isVisible(); }));
        // Fills the right ear's air column alone, which is why the message below names that curve
        // and no other.
        for (int row : {2, 4, 6, 8}) typeInto(w->CrvGrid2View, row, 1, "30\r");

        auto* sendAll = w->findChild<QAction*>("mnuSendAllAudiograms");
        ASSERT_NE(sendAll, nullptr);
        sendAll->trigger();
        EXPECT_EQ(shown(ui), (Shown{{"Audiometric data: Right Ear: AC.  has been sent to the analyzer.",
                                     "KORVA Audiometer Module"}}));

        // A right click on the left ear's Bone-HTL box names that curve on the send item.
        ui.messages().shown.clear();
        // Index 2 is the bone curve's box, on the left ear as on the right.
        QTest::mouseClick(w->CrvLblL[2], Qt::RightButton);
        auto* sendOne = w->findChild<QAction*>("mnuSendAudiogram");
        ASSERT_NE(sendOne, nullptr);
        EXPECT_EQ(sendOne->text(), "Send left ear BC audiogram to the analyzer");
        sendOne->trigger();
        // Nothing was typed for the left ear, so the send ends with this message.
        EXPECT_EQ(shown(ui), (Shown{{"There is no audiometric data to be sent. ", "KORVA Audiometer Module"}}));
        // Closes whatever popup the right click left open, as an open popup takes the mouse and
        // keyboard in Qt. The loop asks again after each one, in case another lies below it.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();

        ui.messages().shown.clear();
        ui.messages().answers = {ui::mb::No};
        w->close();
        // The wording differs from the exit after a save, which asks about "the changes": this
        // test has not been stored yet.
        EXPECT_EQ(shown(ui), (Shown{{"Do you want to save the new audiogram test?", "Exiting Audigrams"}}));
        ran = true;
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(status, 0);
}

// Changes one setting in each of three windows and looks for it in three places: the running main
// window or port state, the ini file, and a second start.
TEST_F(NewUser, KeepsTheOptionsTheColourAndThePortChosenInTheSettingsWindows) {
    // The audiometer answers on COM4 while the settings name COM2; no automatic search and no
    // check at the start, so that only the setup window's choice can find it.
    SimulatorProcess tax(devices.path(), 4, home / "korva-sim.log");
    ASSERT_TRUE(waitFor([&] { return fs::exists(devices / "COM4") || !tax.running(); }));
    ASSERT_TRUE(fs::exists(devices / "COM4")) << slurp(home / "korva-sim.log");
    // Written before the first start so that the program finds these two values. The temporary
    // stream closes the file at the end of the statement, before the program reads it.
    std::ofstream(home / host::kIniFileName) << "[Korva Communication]\nAutoBaudSearch=False\n"
                                                "[Audiometric]\nCheck Connection At Start=False\n";
    // The picker's number 0x123456 keeps red in its lowest byte and blue in its highest: red 0x56,
    // green 0x34, blue 0x12. QColor takes red first.
    const QColor chosen(0x56, 0x34, 0x12);
    // The steps of a level list.
    auto step = [](QComboBox* list) { return list->count() > 1 ? list->itemData(1).toInt() - list->itemData(0).toInt() : 0; };
    // Runs `inside` once the modal window of class W that `open` shows is up, then closes it.
    auto inWindow = [](auto* witness, QAction* open, auto inside) {
        using W = std::remove_pointer_t<decltype(witness)>;
        // The callbacks hold this and `poll` by reference. That works because trigger() returns
        // only after the window has closed, when both are still alive.
        bool used = false;
        std::function<void()> poll = [&] {
            // The witness pointer gives just the class W and is not followed. The cast yields null
            // when no modal window is up or when it is of another class, and the poll then tries
            // again a millisecond later.
            auto* form = dynamic_cast<W*>(QApplication::activeModalWidget());
            if (!form) {
                QTimer::singleShot(1, poll);
                return;
            }
            inside(*form);
            used = true;
            form->close();
        };
        // The first poll is queued ahead of trigger(), which blocks until the window is closed.
        QTimer::singleShot(0, poll);
        open->trigger();
        EXPECT_TRUE(used);
    };
    {
        ui::ScriptedUi ui;
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            EXPECT_EQ(step(w->cmbAmpL), 50);

            // Tools > Settings: 2.5 dB, saved.
            inWindow(static_cast<app::AudOptionsForm*>(nullptr), w->findChild<QAction*>("mnuSettings"),
                     [&](app::AudOptionsForm& form) {
                         QTest::mouseClick(form.selPic2[1], Qt::LeftButton);
                         QTest::mouseClick(form.SSCommand3, Qt::LeftButton);
                     });
            // Both ears' lists take the new step at once, without a restart.
            EXPECT_EQ(step(w->cmbAmpL), 25);
            EXPECT_EQ(step(w->cmbAmpR), 25);
            EXPECT_EQ(ini("Audiometric", "Default Amplitude Increment"), "2.5");

            // Tools > Curve Colors > Right Ear: the Air HTL curve in a chosen colour, saved.
            ui.colors().answers = {0x123456u};
            inWindow(static_cast<app::CrvColor*>(nullptr), w->findChild<QAction*>("REColors"), [&](app::CrvColor& form) {
                form.List1->setCurrentRow(0);
                QTest::mouseClick(form.Picture1, Qt::LeftButton);
                QTest::mouseClick(form.SSCommand1, Qt::LeftButton);
            });
            EXPECT_EQ(w->CrvLblR[0]->palette().color(QPalette::WindowText), chosen);
            // The ini file keeps the colour as a decimal number, here 1193046.
            EXPECT_EQ(ini("Audio Color Settings R", "curve0"), std::to_string(0x123456));

            // Tools > KORVA Communication Setup: COM4 for the audiometer, checked.
            ui.messages().shown.clear();
            inWindow(static_cast<app::Ecomset*>(nullptr), w->findChild<QAction*>("mnuComSetup"), [&](app::Ecomset& form) {
                form.Combo1[1]->setCurrentIndex(3);
                // Qt emits activated() only when a user picks an item, not for setCurrentIndex(),
                // so the test emits it for the form's handler. Index 3 is COM4.
                emit form.Combo1[1]->activated(3);
                QTest::mouseClick(form.SSCommand1, Qt::LeftButton);
                EXPECT_EQ(form.Instext[1]->text().toStdString(), "KORVA Audiometer  found @ COM 4");
                screenshot(form, "new-user-comm-setup");
            });
            EXPECT_EQ(host::instrumentPorts.audiometerType, 100);
            EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "4");
            // Compares the last box alone; the check in the setup window may have shown others
            // before it.
            EXPECT_EQ(shown(ui).back(), (Shown::value_type{"KORVA Audiometer  found @ COM 4 at Baud Rate 9600",
                                                           "KORVA Audiometer Module"}));
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(status, 0);
    }

    // A second start reads the step and the colour back, and its check finds the audiometer.
    freshProgramState();
    {
        ui::ScriptedUi ui;
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            EXPECT_EQ(step(w->cmbAmpL), 25);
            EXPECT_EQ(w->CrvLblR[0]->palette().color(QPalette::WindowText), chosen);
            // Index 3 is the "4" that the first start stored.
            EXPECT_EQ(host::instrumentPorts.audiometerPort, 3);
            auto* check = w->findChild<QToolButton*>("check");
            ASSERT_NE(check, nullptr);
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
            // The check at the start is switched off in the ini file, so it is this click that
            // finds the audiometer on the stored port.
            EXPECT_EQ(host::instrumentPorts.audiometerType, 100);
            screenshot(*w, "new-user-second-start-legend");
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(status, 0);
    }
}

TEST_F(NewUser, ListensToTheAudiometerAndSavesWhatItHeard) {
    // The simulated TAX plays a script: right Phone 1000 Hz at 40 dB and left Bone 2000 Hz at
    // 30 dB, both tones on from the module's first state request.
    const fs::path script = home / "hearing-test.txt";
    // Each "set" writes words from the given register on. Register 8 starts the right side with
    // 1000 Hz and 4000, which is 40 dB in hundredths; register 2 starts the left with 2000 Hz and
    // 3000, 30 dB. The tones come last, when both sides are set up: in 0x0101 the bit 0x0100 is
    // the right tone and 0x0001 the left.
    std::ofstream(script) << "set 8 1000 4000 0 1\nset 2 2000 3000 0 2\nset 0 0x0101\n";
    SimulatorProcess tax(devices.path(), 2, home / "korva-sim.log", "tax100", script.string());
    ASSERT_TRUE(waitFor([&] { return fs::exists(devices / "COM2") || !tax.running(); }));
    ASSERT_TRUE(fs::exists(devices / "COM2")) << slurp(home / "korva-sim.log");
    {
        ui::ScriptedUi ui;
        bool ran = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            auto* toolbar = w->findChild<QToolBar*>("Toolbar1");
            ASSERT_NE(toolbar, nullptr);
            QWidget* listen = toolbar->widgetForAction(w->commands().toolbarButtons.at("listen"));
            QWidget* rightGraph = w->graphsPanel().graphs[graphics::CrvGrpR];
            QWidget* leftGraph = w->graphsPanel().graphs[graphics::CrvGrpL];
            // Pictures of both graphs before the first point, to compare with later.
            const QImage rightBefore = rightGraph->grab().toImage(), leftBefore = leftGraph->grab().toImage();

            QTest::mouseClick(listen, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] {
                // The right air value stands in CrvGrid2 at 1000 Hz, row 4, and the left bone
                // value in CrvGrid1 at 2000 Hz, row 6, column 4. The wait needs both, so neither
                // ear can stand in for the other.
                return w->grids().CrvGrid2.TextMatrix(4, 1) == "40" && w->grids().CrvGrid1.TextMatrix(6, 4) == "30";
            }));
            EXPECT_EQ(w->SSTab1->currentIndex(), 0);
            // The points are on the graphs too.
            ASSERT_TRUE(waitFor([&] {
                // Any changed pixel counts: this shows that each graph was redrawn, not where the
                // point lies.
                return rightGraph->grab().toImage() != rightBefore && leftGraph->grab().toImage() != leftBefore;
            }));
            screenshot(*w, "new-user-listening");
            QTest::mouseClick(listen, Qt::LeftButton);
            // The click stops listening, but a pass under way still has to finish. The save waits
            // for that, so that the stored test no longer changes.
            ASSERT_TRUE(waitFor([&] { return !host::moduleFlags.listeningLoopActive.load(); }));
            EXPECT_FALSE(w->commands().toolbarButtons.at("listen")->isChecked());
            EXPECT_TRUE(ui.messages().shown.empty());

            QTest::mouseClick(toolbar->widgetForAction(w->findChild<QAction*>("Save")), Qt::LeftButton);
            EXPECT_EQ(shown(ui), (Shown{{"AUDIO session has been saved to NOAH Database.", "KORVA NOAH Audiometer Module"}}));
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(status, 0);
    }
    // The heard points are in the stand-in's store: the session's one audiogram action.
    const std::string list = tool("list 1001");
    const auto lines = QString::fromStdString(list).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << list;
    // value(2) gives an empty text when the line is too short, so a malformed line fails the
    // comparison instead of reading past the list's end.
    EXPECT_EQ(lines[1].split('\t').value(2), "1");
}
