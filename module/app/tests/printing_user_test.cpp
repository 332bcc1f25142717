// The reports as a new user prints them: the toolbar's quick print, File > Print Setup with the
// print options window, and the document's Printing item, on a test printer that writes PDFs.
#include "app/document.h"
#include "program_session.h"
#include "app/run.h"

#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/vostcom_binding.h"
#include "noah/noah.h"
#include "noah/store.h"
#include "print/printers.h"
#include "reports/print_windows.h"
#include "runtime/datetime.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace zam;
namespace fs = std::filesystem;

namespace {

using namespace zam::apptest;



// The -layout switch keeps a label and its value on one line, which labelled() depends on. If
// pdftotext fails, run() puts "FAILED: " before its output, so the searches for report text find
// nothing.
std::string pdfText(const fs::path& pdf) { return run("pdftotext -layout '" + pdf.string() + "' -"); }

// The text printed after `label` on its line; empty when nothing follows it.
std::string labelled(const std::string& text, const std::string& label) {
    std::smatch m;
    // The label goes into the pattern unescaped, so it must hold no regex characters. The value
    // ends at the first blank: in "Date: 4/23/1958 Time: 10:05" the label "Time:" gives "10:05".
    const std::regex after("(^|[ \\t])" + label + "[ \\t]*([^ \\t\\n]*)");
    return std::regex_search(text, m, after) ? m[2].str() : std::string();
}

// These host globals outlive a run of the module in the same process. Clearing them between two
// runs makes the second start read the selected test and the settings anew.
void resetProgramState() {
    host::noahSession = {};
    host::moduleFlags.reset();
    host::audiometerSettings = {};
    host::generalDateFormat.clear();
}

class PrintingUser : public ::testing::Test {
protected:
    PrintingUser() {
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        // A NOAH_DB inherited from the shell could lead the module to another store than the one
        // tool() fills.
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        resetProgramState();
        tool("create-client 1001 Demo Client 1958-04-23");
        // After a failed command the output begins with "FAILED", so stoi throws here and no wrong
        // session gets selected.
        session = std::stoi(tool("create-session 1001"));
        tool("select 1001 " + std::to_string(session));
        fs::create_directory(home / "printed");
        printer = std::make_shared<print::TestPrinter>((home / "printed").string());
        // The installed printers are shared by the whole process, so the destructor must put the
        // system's back. The fixture keeps its own pointer to count and read the PDFs.
        print::installPrinters({printer});
    }
    ~PrintingUser() override {
        print::restoreSystemPrinters();
        unsetenv("ZAM_HOME");
        unsetenv("VOSTCOM_DEVICE_DIR");
        link::setVostComPath(vostComBefore);
        resetProgramState();
    }
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home / "noah.sqlite").string() + " " + args);
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    // The date and time of day stored with an action, as the reports print them ("hh:mm",
    // the default time format): read from the store, not from the clock.
    std::pair<std::string, std::string> storedDateAndTime(int action) {
        // This opens the store a second time, beside the module that is still running, so it sees
        // what has really been written.
        noah::Store store(home / "noah.sqlite", noah::Store::Open::ExistingOnly);
        const noah::ActionRecord r = store.readAction(1001, session, action);
        const std::int64_t date = r.date.time_since_epoch().count(), time = r.time.time_since_epoch().count();
        // The stored form: the date at midnight, the time of day in the time.
        EXPECT_EQ(date % 86400, 0) << date;
        // The second remainder brings times before 1970 into 0 to 86399: -3600 becomes 82800,
        // which is 23:00.
        const std::int64_t secondOfDay = (time % 86400 + 86400) % 86400;
        char text[8];
        // Seconds are dropped, not rounded: 36359 gives 36359 / 3600 = 10 and 605 % 60 = 5, so
        // "10:05".
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(secondOfDay / 3600),
                      static_cast<int>(secondOfDay / 60 % 60));
        // Seconds become days as a double; 86400 gives 1 + 25569 = 25570.0. The format is the
        // host's at the moment of the call, and resetProgramState() empties it, so call this while
        // the module runs, as both uses do.
        return {runtime::formatDate(runtime::DateTime{date / 86400.0 + 25569.0}, host::generalDateFormat), text};
    }
    zam::testing::TempDir home, devices;
    int session = 0;
    std::shared_ptr<print::TestPrinter> printer;
    // Taken from the second PDF in the first run and compared with the third PDF in the second
    // run, so they must survive the reset between the two.
    std::string savedDate, savedTime;
    // Initialised before the constructor's body runs, so it holds the path from before
    // setVostComPath() changes it.
    const std::string vostComBefore = link::vostComPath();
};

// The click comes first because it picks the cell that the keys then go to. The grid must be on
// screen by then, so the caller shows its tab and waits for it.
void typeInto(window::FlexGridView* grid, int row, int col, const char* keys) {
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(row, col).center());
    for (const char* k = keys; *k; ++k) {
        if (*k == '\r') QTest::keyClick(grid, Qt::Key_Return);
        else QTest::keyClick(grid, *k);
    }
}

// The ASSERT leaves only this helper: after a missing action the caller's next line still runs,
// with the failure recorded.
void trigger(window::frmvelaud* w, const char* name) {
    auto* action = w->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

// Two runs of the module share one store and one printer, so the PDFs are numbered on from the
// first run to the second: 1 and 2, then 3 to 6.
TEST_F(PrintingUser, PrintsTheReportsOfTheOpenedTest) {
    // A first start: "*90" typed at 1000 Hz, the test saved; the toolbar's print prints the
    // one-page report, the default choice.
    {
        ui::ScriptedUi ui;
        // An ASSERT inside the lambda leaves only the lambda. The flag, set on its last line,
        // shows that the whole body was run.
        bool ran = false;
        app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1.isActive(); }, kWaitMs));
            w->SSTab1->setCurrentIndex(1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->CrvGrid2View->isVisible(); }, kWaitMs));
            typeInto(w->CrvGrid2View, 4, 1, "*90\r");
            ASSERT_EQ(w->grids().CrvGrid2.TextMatrix(4, 1), "*90");
            auto* print = w->findChild<QAction*>("print");
            ASSERT_NE(print, nullptr);
            QWidget* button = w->findChild<QToolBar*>("Toolbar1")->widgetForAction(print);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            // The print is complete when the click returns, so the count is checked without a
            // wait.
            ASSERT_EQ(printer->written().size(), 1u);
            EXPECT_NE(pdfText(printer->pathOf(1)).find("Speech Audiogram"), std::string::npos);
            trigger(w, "Save");
            // Printed right after the save, the report carries the date stored with the test.
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(printer->written().size(), 2u);
            // The first PDF was printed before the test was stored, so only this one can be
            // compared with the store.
            savedDate = labelled(pdfText(printer->pathOf(2)), "Date:");
            savedTime = labelled(pdfText(printer->pathOf(2)), "Time:");
            ASSERT_NE(host::noahSession.currentAudiogramAction, nullptr);
            const auto [date, time] = storedDateAndTime(host::noahSession.currentAudiogramAction->number());
            EXPECT_EQ(savedDate, date);
            EXPECT_EQ(savedTime, time);
            // The answer must be in place before close(), which can ask its question before it
            // returns.
            ui.messages().answers = {ui::mb::No};
            w->close();
            ran = true;
        });
        ASSERT_TRUE(ran);
    }
    const std::string list = tool("list 1001");
    const auto lines = QString::fromStdString(list).split('\n', Qt::SkipEmptyParts);
    // Exactly two lines mean that one test was stored, though two reports were printed. The second
    // line describes it, and its second tab-separated field is the action number used below.
    ASSERT_EQ(lines.size(), 2) << list;
    const auto fields = lines[1].split('\t');
    tool("select 1001 " + std::to_string(session) + " " + fields[1].toStdString());
    resetProgramState();

    // A second start on the stored test: File > Print Setup, "Numeric Data", Print.
    ui::ScriptedUi ui;
    bool ran = false;
    app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1.isActive(); }, kWaitMs));
        // Texts set by hand are known exactly, so the checks below show that the options window
        // takes over both the text and the tool tip of this panel.
        w->StatusBar1Panel1->setText("Client: Demo Client");
        w->StatusBar1Panel1->setToolTip("the client line");
        trigger(w, "mnuPrintSetup");
        auto* form = w->findChild<reports::PrnOptFrm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        // As the window is not modal, the trigger returns while it is open and the test can go on
        // to click in it.
        EXPECT_FALSE(form->isModal());
        EXPECT_EQ(form->StatusBar1Panel1->text(), "Client: Demo Client");
        EXPECT_EQ(form->StatusBar1Panel1->toolTip(), "the client line");
        QTest::mouseClick(form->CrLbl1[1], Qt::LeftButton);
        QTest::mouseClick(form->SSCommand3, Qt::LeftButton);
        ASSERT_EQ(printer->written().size(), 3u);
        const std::string text = pdfText(printer->pathOf(3));
        EXPECT_NE(text.find("Hearing Evaluation Report"), std::string::npos) << text;
        EXPECT_NE(text.find("*90"), std::string::npos);
        // The reopened test's date and time: those stored with it, as the report printed after
        // its save had them.
        const auto [date, time] = storedDateAndTime(fields[1].toInt());
        EXPECT_EQ(labelled(text, "Date:"), date) << text;
        EXPECT_EQ(labelled(text, "Time:"), time) << text;
        EXPECT_EQ(labelled(text, "Date:"), savedDate) << text;
        EXPECT_EQ(labelled(text, "Time:"), savedTime) << text;
        // The page is 612 by 792 points, or 8.5 by 11 inches. grep -c prints the number of
        // matching lines; with none it also exits with 1, and run() would return "FAILED: 0".
        EXPECT_EQ(run("pdfinfo '" + printer->pathOf(3) + "' | grep -c 'Page size: *612 x 792'"), "1\n");

        // The quick print prints the stored choice in its order, one numbered PDF each.
        const char* section = "Audiometer Print Form Parameters";
        for (const char* key : {"Audiograms", "Numeric Data", "Speech Audiograms"})
            host::writeINIValue(host::iniFilePath, section, key, true);
        // The one-page report is the default, as the first run showed, so it is switched off here.
        // Three choices remain, and the count goes from 3 to 6.
        host::writeINIValue(host::iniFilePath, section, "General OnePage", false);
        QWidget* printButton = w->findChild<QToolBar*>("Toolbar1")->widgetForAction(w->findChild<QAction*>("print"));
        ASSERT_NE(printButton, nullptr);
        QTest::mouseClick(printButton, Qt::LeftButton);
        ASSERT_EQ(printer->written().size(), 6u);
        EXPECT_NE(pdfText(printer->pathOf(4)).find("Hearing Evaluation Report - Audiograms"), std::string::npos);
        EXPECT_NE(pdfText(printer->pathOf(5)).find("(Audiometric Curve Data)"), std::string::npos);
        EXPECT_NE(pdfText(printer->pathOf(6)).find("(Speech Audiograms)"), std::string::npos);

        // The document's Printing opens the report settings window with no caller.
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* h = dynamic_cast<reports::HeaderFrm*>(top); h && h->isVisible()) h->close();
        });
        doc.mnuPrintSettings_Click();
        ui.messages().answers = {ui::mb::No};
        w->close();
        ran = true;
    });
    ASSERT_TRUE(ran);
    // A question at the close is allowed. What must not come last is an error text, which carries
    // "_ERR" as in "Initializing_ERROR".
    EXPECT_TRUE(ui.messages().shown.empty() || ui.messages().shown.back().text.find("_ERR") == std::string::npos);
}

} // namespace
