// The reports as a new user prints them: a test with both ears' curves (masked, no-response and
// coinciding points, sound field), speech rows, tables, notes and RECD values is saved, opened
// again from the store, and printed from the toolbar and from File > Print Setup.
#include "app/document.h"
#include "program_session.h"
#include "app/run.h"

#include "window/frmvelaud.h"
#include "window/session_procedures.h"

#include "audiogram/speech_entries.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "print/printers.h"
#include "reports/print_windows.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Runs the program twice against one temporary NOAH store and checks the paper that comes out. The
// first run fills the loaded window through fillTheTest and saves it; the program state is then
// reset, so the second run can show only what the store gave back. That run prints to a test
// printer which writes PDFs, once from the toolbar and once from the print options. The PDFs are
// turned into text and image lists by command line tools, and the checks look for each block's
// words and for enough pictures.
extern char** environ;

using namespace zam;
namespace fs = std::filesystem;

namespace {

using namespace zam::apptest;





// Both ears' curves at every frequency with masked, no-response and coinciding points, the
// sound field, the speech rows and tables, the notes and RECD values.
void fillTheTest(noahdata::SessionWindowData d) {
    // Column 1 rises by 5 a row, from 20 at row 0 to 75 at row 11. In rows 0 to 8 column 4 equals
    // column 1 on odd rows and lies 10 below it on even ones: row 3 holds 35 and 35, row 4 holds
    // 40 and 30, so both meeting and separate points get drawn.
    for (int r = 0; r < 13; ++r) {
        for (auto* g : {&d.grids.CrvGrid1, &d.grids.CrvGrid2}) {
            // The starred text in row 12 is the marker the test follows: it is read back from the
            // reopened grid and searched for in the numeric report.
            g->setTextMatrix(r, 1, r == 12 ? "*100" : std::to_string(20 + 5 * r));
            g->setTextMatrix(r, 2, r % 4 == 1 ? "40" : "");
            g->setTextMatrix(r, 3, std::to_string(100 + 5 * (r % 3)));
            if (r <= 8) g->setTextMatrix(r, 4, std::to_string(20 + 5 * r - (r % 2 ? 0 : 10)));
        }
        // Each value depends on both row and column, from 13 at row 0, column 1 to 58 at row 12,
        // column 8, so neighbouring cells differ.
        for (int c : {1, 2, 4, 5, 7, 8}) d.grids.Grid3.setTextMatrix(r, c, std::to_string(10 + 3 * c + 2 * r));
    }
    d.grids.setModifiedFlag();
    d.grids.CrvGrid1.Refresh();
    d.grids.CrvGrid2.Refresh();
    d.grids.Grid3.Refresh();
    auto& s = d.speech;
    for (int c = 0; c < audiogram::condition::Count; ++c)
        for (int r = 0; r < audiogram::kSpeechRows; ++r) {
            // Each speech row owns three consecutive cells, so row 2 fills cells 6, 7 and 8 with
            // 25, 9 and 40.
            s.speechTxt[c][3 * r] = "25";
            s.speechTxt[c][3 * r + 1] = std::to_string(5 + 2 * r);
            s.speechTxt[c][3 * r + 2] = std::to_string(20 + 10 * r);
        }
    // The level selected for a row is the number written in its third cell, 40 for row 2; change
    // both formulas together.
    for (int r = 0; r < audiogram::kSpeechRows; ++r) s.selectRowLevel(r, 20 + 10 * r);
    for (int i = 0; i < 22; ++i) s.spcTxt1[i] = std::to_string(11 + i);
    for (int i = 0; i < 8; ++i) {
        s.spcDiscTxt1[i] = std::to_string(61 + i);
        s.spcDiscTxt2[i] = std::to_string(71 + i);
        s.SrtWLCmb[i] = static_cast<int16_t>(i);
        s.SrtOutputCmb[i] = static_cast<int16_t>(i % 4);
    }
    // Notified once, after all the speech fields are set, so listeners don't react to a
    // half-filled form.
    s.changed.notify();
    d.notes.notesText = {"RightNote ringing", "LeftNote fullness"};
    d.notes.changed.notify();
    for (size_t i = 0; i < audiogram::kRealEarFrequencies; ++i) {
        d.realEar.RECDValues[0][i] = 2.5 + double(i);
        d.realEar.RECDValues[1][i] = 3.5 + double(i);
    }
}

class ReportsAsANewUser : public ::testing::Test {
protected:
    ReportsAsANewUser() {
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home / "Pictures");
        // The environment and the library path are set before freshProgramState, so the program
        // state starts out under this test's own folders.
        setenv("ZAM_HOME", home.path().c_str(), 1);
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        freshProgramState();
        tool("create-client 1001 Demo Client 1958-04-23");
        // The tool's output is parsed as the new session's number; std::stoi throws if it doesn't
        // begin with one, which fails the test at once.
        session = std::stoi(tool("create-session 1001"));
        tool("select 1001 " + std::to_string(session));
    }
    ~ReportsAsANewUser() override {
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        print::restoreSystemPrinters();
        unsetenv("ZAM_HOME");
        unsetenv("VOSTCOM_DEVICE_DIR");
        link::setVostComPath(vostComBefore);
        freshProgramState();
    }
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home / "noah.sqlite").string() + " " + args);
        // A failed command is reported but doesn't stop the caller, since gtest's ASSERT macros
        // can't be used in a function that returns a value.
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    static void trigger(window::frmvelaud* w, const char* name) {
        auto* action = w->findChild<QAction*>(name);
        // ASSERT returns from this helper only; the calling test goes on after a missing action.
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    static std::string pdfText(const std::string& pdf) { return run("pdftotext -layout '" + pdf + "' -"); }
    static int pdfImages(const std::string& pdf) {
        const std::string list = run("pdfimages -list '" + pdf + "'");
        int lines = 0;
        for (char c : list) lines += c == '\n';
        // Empty output gives -2, so a tool that printed nothing can't pass the "greater than"
        // checks.
        return lines - 2; // less the heading's two lines
    }
    zam::testing::TempDir home, devices, printed;
    int session = 0;
    // Initialised before the constructor's body runs, so it holds the path from before the fixture
    // replaces it, and the destructor can put that one back.
    const std::string vostComBefore = link::vostComPath();
};

} // namespace

TEST_F(ReportsAsANewUser, PrintsTheSavedTestWithEveryBlock) {
    SimulatorProcess tax(devices.path(), 2, home / "korva-sim.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(devices / "COM2"); }, kWaitMs));
    {
        ui::ScriptedUi ui;
        // An ASSERT inside the lambda leaves only the lambda. The flag is set on its last line, so
        // the check after runModule stops the test when any step inside gave up.
        bool ran = false;
        app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1.isActive(); }, kWaitMs));
            fillTheTest(w->sessionProcedures().data());
            // Drops messages from start-up, so that the count of one below belongs to the save
            // alone.
            ui.messages().shown.clear();
            trigger(w, "Save");
            ASSERT_EQ(ui.messages().shown.size(), 1u);
            EXPECT_EQ(ui.messages().shown[0].text, "AUDIO session has been saved to NOAH Database.");
            // Queued before close, because the scripted answer must be ready when the window asks.
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
    }
    const std::string list = tool("list 1001");
    const auto lines = QString::fromStdString(list).split('\n', Qt::SkipEmptyParts);
    // One heading line and one saved record; a second save or none would change the count.
    ASSERT_EQ(lines.size(), 2) << list;
    // The second tab-separated field of the record's line is passed on to select, so the next run
    // opens that saved test.
    tool("select 1001 " + std::to_string(session) + " " + lines[1].split('\t')[1].toStdString());
    // Without this reset the second run could print values still in memory from the first, and the
    // store would go untested.
    freshProgramState();

    auto printer = std::make_shared<print::TestPrinter>(printed.path().string());
    print::installPrinters({printer});
    ui::ScriptedUi ui;
    bool ran = false;
    app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1.isActive(); }, kWaitMs));
        // Shows that the data came back from the store before anything is printed, which separates
        // a loading failure from a printing one.
        ASSERT_EQ(w->grids().CrvGrid2.TextMatrix(12, 1), "*100");
        // The toolbar's print: the remembered choice, the one-page report.
        QWidget* button = w->findChild<QToolBar*>("Toolbar1")->widgetForAction(w->findChild<QAction*>("print"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(printer->written().size(), 1u);
        // File > Print Setup with the three other reports.
        trigger(w, "mnuPrintSetup");
        auto* options = w->findChild<reports::PrnOptFrm*>();
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, kWaitMs));
        // Clicks only the boxes that are still off, since a click on a checked one would clear it.
        for (int i = 0; i < 3; ++i)
            if (!options->CrLbl1[i]->isChecked()) QTest::mouseClick(options->CrLbl1[i], Qt::LeftButton);
        ASSERT_FALSE(options->CrLbl1[3]->isChecked());
        QTest::mouseClick(options->SSCommand3, Qt::LeftButton);
        // One report from the toolbar plus the three chosen here; the indexes 0 to 3 used below
        // rely on this count.
        ASSERT_EQ(printer->written().size(), 4u);
        ui.messages().answers = {ui::mb::No};
        w->close();
        ran = true;
    });
    ASSERT_TRUE(ran);
    // The second run may show nothing or end with the closing question; any other last message
    // means that printing or loading complained.
    EXPECT_TRUE(ui.messages().shown.empty() || ui.messages().shown.back().text.rfind("Do you want", 0) == 0);

    const auto& pdf = printer->written();
    if (std::getenv("ZAM_SCREENSHOTS")) {
        const char* names[] = {"new-user-report-one-page", "new-user-report-audiograms", "new-user-report-numeric",
                               "new-user-report-speech"};
        for (size_t i = 0; i < pdf.size() && i < 4; ++i)
            run("pdftoppm -png -r 60 -singlefile '" + pdf[i] + "' " + names[i]);
    }
    const std::string onePage = pdfText(pdf[0]);
    for (const char* block : {"Audiogram Legends:", "CLIENT", "EVALUATION", "Speech Audiometry (Unaided)",
                              "Word Recognition 1", "Test Notes", "RightNote", "LeftNote", "BOTH", "Mono Syllab"})
        EXPECT_NE(onePage.find(block), std::string::npos) << block << "\n" << onePage;
    EXPECT_GT(pdfImages(pdf[0]), 100); // both ears' symbols and the legends' pictures
    // Audiograms, numeric data and speech in the order of the choices.
    const std::string audiograms = pdfText(pdf[1]);
    for (const char* block : {"Legends:", "RIGHT EAR", "LEFT EAR", "Discrimination Test 1", "Speech Recognition (Aided)",
                              "Test Notes", "RightNote"})
        EXPECT_NE(audiograms.find(block), std::string::npos) << block;
    EXPECT_GT(pdfImages(pdf[1]), 100);
    EXPECT_NE(pdfText(pdf[2]).find("*100"), std::string::npos);
    const std::string speech = pdfText(pdf[3]);
    for (const char* block : {"Speech Audiogram Data", "Binaural", "Score %", "RECD"})
        EXPECT_NE(speech.find(block), std::string::npos) << block;
    EXPECT_GT(pdfImages(pdf[3]), 10); // the speech symbols, those that meet in one picture
}
