/*
 * Runs the module program inside the test process and checks how it starts, how it closes and how
 * it ends when it cannot start. A fixture seeds a store in a temporary folder and points the
 * environment at it. Each in-process test creates a ScriptedUi before app::runModule, acts on the
 * document in the callback, and after the return checks the status, the messages shown and the
 * host globals. Those globals outlast a run, so they are cleared before the next one. The last
 * test starts the real executable instead and ends it with a signal.
 */
#include "app/document.h"
#include "app/run.h"
#include "app/listening_adapter.h"
#include "listening/vorp_panel_widgets.h"

#include "window/frmvelaud.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Handed to posix_spawn in the last test, so that the child sees the ZAM_HOME set by the fixture.
extern char** environ;

using namespace zam;

namespace {

// An empty module folder (only the built pictures) with a store seeded as scripts/run seeds
// it, plus a selected format-200 action.
class Program : public ::testing::Test {
protected:
    Program() {
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        unsetenv("NOAH_DB");
        // A test that ran earlier in this process may have left its session, flags and settings in
        // these globals.
        host::noahSession = {};
        host::moduleFlags.reset();
        host::audiometerSettings = {};
        host::generalDateFormat.clear();
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the store command below reads it.
        std::ofstream(dir / "public.bin", std::ios::binary) << std::string(36128, '\0');
        tool("create-client 1001 Demo Client 1958-04-23");
        tool("create-session 1001");
        // The order matters, as each command refers to what the ones before it made. The session
        // and action numbers are both 1 because the store is new.
        tool("store 1001 1 " + (dir / "public.bin").string() + " --code 1 --format 200");
        tool("select 1001 1 1");
    }
    ~Program() override {
        unsetenv("ZAM_HOME");
        // Drops the references into the session before the members go, and with them the folder
        // that holds the store.
        host::noahSession = {};
    }
    // Returns void because ASSERT_EQ needs it. A failure leaves only this function, so the
    // constructor goes on to its next command.
    void tool(const std::string& args) {
        const std::string command = std::string(NOAH_TOOL) + " --db " + (dir / "noah.sqlite").string() + " " + args +
                                    " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void screenshot(QWidget& w, const std::string& name) {
        // Pictures are saved only when ZAM_SCREENSHOTS is set, whatever its value, and under a
        // relative name, so in the working directory.
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString(name + ".png"));
    }
    zam::testing::TempDir dir;
};

} // namespace

TEST_F(Program, StartsAsANewUserWouldAndEndsWhenTheWindowCloses) {
    ui::ScriptedUi ui;
    bool checked = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        auto* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w)); // in front of the host window
        EXPECT_TRUE(host::moduleFlags.mainFormLoaded);
        EXPECT_EQ(host::noahSession.sessionMode, 2);
        ASSERT_NE(host::noahSession.currentAudiogramAction, nullptr);
        EXPECT_EQ(host::noahSession.currentAudiogramAction->DataType()->Format(), 200);
        // The patient number 1001 is shown padded to eight digits. Only the start of the line is
        // compared.
        EXPECT_TRUE(w->StatusBar1Panel1->text().startsWith("PATIENT: Demo Client , Adult. PATIENT ID: 00001001"));
        // The fixture makes no settings file, so this one was written by the start.
        EXPECT_TRUE(std::filesystem::exists(dir / host::kIniFileName));
        screenshot(doc, "document");
        for (int tab : {0, 1, 2}) {
            w->SSTab1->setCurrentIndex(tab);
            screenshot(*w, "program_frmvelaud_tab" + std::to_string(tab));
        }
        checked = true;
        w->close();
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ui.messages().shown.empty());
    // Closing the window must undo the start: the flag is down again and the session holds neither
    // the server nor the action.
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
    EXPECT_EQ(host::noahSession.noahModuleServer, nullptr);
    EXPECT_EQ(host::noahSession.currentAudiogramAction, nullptr);
}

TEST_F(Program, ClosingTheHostWindowAsksTheWindowFirst) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        // With the grids marked as modified, each close has a question to ask. Cancel must leave
        // the window and the module alive, and No lets the second close end the run.
        doc.mainWindow()->grids().setModifiedFlag();
        ui.messages().answers = {ui::mb::Cancel};
        doc.close(); // the user keeps the window: the module goes on
        EXPECT_NE(doc.mainWindow(), nullptr);
        EXPECT_FALSE(doc.terminated());
        ui.messages().answers = {ui::mb::No};
        doc.close();
    });
    EXPECT_EQ(status, 0);
    // One question for each of the two closes.
    EXPECT_EQ(ui.messages().shown.size(), 2u);
    EXPECT_EQ(host::noahSession.noahModuleServer, nullptr);
}

TEST_F(Program, AMissingModuleFolderIsMadeAndOneThatCannotBeEndsTheModule) {
    namespace fs = std::filesystem;
    // ZAM_HOME is about to point away from the fixture's folder, so the seeded store has to be
    // named by itself.
    setenv("NOAH_DB", (dir / "noah.sqlite").c_str(), 1);
    // Neither "new" nor "module" exists yet, so the start has to make both levels.
    const fs::path made = dir / "new" / "module";
    setenv("ZAM_HOME", made.c_str(), 1);
    {
        ui::ScriptedUi ui;
        bool started = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            started = true;
            doc.mainWindow()->close();
        });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(started);
        EXPECT_TRUE(fs::exists(made / host::kIniFileName)); // the first start's settings file
        // The new folder has no pictures: told first and once, by folder and first missing file.
        ASSERT_FALSE(ui.messages().shown.empty());
        const std::string told = "The pictures folder " + (made / "Pictures").string() +
                                 "/ lacks OSymbol.bmp: the graphs draw the points it stands for without a symbol.";
        EXPECT_EQ(ui.messages().shown[0].text, told);
        EXPECT_EQ(std::count_if(ui.messages().shown.begin(), ui.messages().shown.end(),
                                [](const auto& m) { return m.text.starts_with("The pictures folder "); }),
                  1);
    }
    // Under a file no folder can be made.
    const fs::path impossible = dir / "public.bin" / "module";
    setenv("ZAM_HOME", impossible.c_str(), 1);
    // This is a second run within one test, so what the constructor cleared for the first must be
    // cleared again by hand.
    host::noahSession = {};
    host::moduleFlags.reset();
    {
        ui::ScriptedUi ui;
        bool started = false;
        const int status = app::runModule([&](app::ZAMAudiometerUDMain&) { started = true; });
        EXPECT_NE(status, 0);
        EXPECT_FALSE(started);
        EXPECT_EQ(ui.messages().shown.size(), 1u);
        // Looping instead of reading the first entry keeps this from indexing an empty list when
        // the count above is wrong.
        for (const auto& m : ui.messages().shown)
            EXPECT_EQ(m.text, "Initializing_ERROR: 75. Path/File access error: " + impossible.string() + "/");
    }
    // The destructor does not unset this variable.
    unsetenv("NOAH_DB");
}

TEST_F(Program, AStartWithoutPicturesTellsItInOneBoxAndThePanelsGoOnWithoutThem) {
    namespace fs = std::filesystem;
    // Pictures is a symbolic link, and remove() deletes the link itself, not the built pictures it
    // leads to.
    fs::remove(dir / "Pictures");
    ui::ScriptedUi ui;
    bool started = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        // The question about the audiometer is expected below, so the window may not be closed
        // before the start's timer has stopped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1.isActive(); }, 60000));
        // The VORP panel's buttons, pressed and released, show their pictures' absence quietly.
        w->selectTab(6);
        auto* adapter = dynamic_cast<app::ListeningAdapter*>(&w->seams().listening);
        ASSERT_NE(adapter, nullptr);
        ASSERT_NE(adapter->vorpWidgets(), nullptr);
        for (const char* name : {"VorpBtnImage_2", "VorpBtnImage_5", "VorpBtnImage_9", "outputButtonImgR"}) {
            QWidget* button = adapter->vorpWidgets()->control(name);
            ASSERT_NE(button, nullptr) << name;
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        }
        started = true;
        w->close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(started);
    std::vector<std::string> shown;
    for (const auto& m : ui.messages().shown) shown.push_back(m.text);
    // The one box of the pictures; then only the start's question about the audiometer, which
    // this test does not connect.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "The pictures folder " + (dir / "Pictures").string() +
                             "/ lacks OSymbol.bmp: the graphs draw the points it stands for without a symbol.",
                         "No connection found with the KORVA Audiometer. Do you want to disable audiometer connection "
                         "check at start up?"}));
}

TEST_F(Program, APicturesFolderThatLacksASymbolIsToldOnceAndTheModuleGoesOn) {
    namespace fs = std::filesystem;
    fs::remove(dir / "Pictures");
    // A real copy takes the place of the link, so that removing kare.bmp leaves the built pictures
    // whole for the other tests.
    fs::copy(ZAM_PICTURES_DIR, dir / "Pictures", fs::copy_options::recursive);
    fs::remove(dir / "Pictures" / "kare.bmp");
    ui::ScriptedUi ui;
    bool started = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        started = true;
        // Closed at once, without waiting for the timer, so the pictures' message is the only one
        // expected.
        doc.mainWindow()->close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(started);
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, "The pictures folder " + (dir / "Pictures").string() +
                                               "/ lacks kare.bmp: the graphs draw the points it stands for without a "
                                               "symbol.");
}

TEST_F(Program, ARefusedRegistrationEndsWithAFailure) {
    ui::ScriptedUi ui;
    setenv("NOAH_MODULE_ID", "4711", 1);
    bool started = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain&) { started = true; });
    // Unset before the checks, because a failing ASSERT would leave the test with the variable
    // still set.
    unsetenv("NOAH_MODULE_ID");
    EXPECT_NE(status, 0);
    EXPECT_FALSE(started);
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_TRUE(ui.messages().shown[0].text.starts_with("Initializing_ERROR: ")) << ui.messages().shown[0].text;
}

TEST_F(Program, TheExecutableEndsWithStatusZeroOnSigterm) {
    // The child inherits this and so needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(ZAM_PROGRAM), nullptr};
    ASSERT_EQ(posix_spawn(&pid, ZAM_PROGRAM, nullptr, nullptr, argv, environ), 0);
    // Up once its first start has written the settings file.
    const auto ini = dir / host::kIniFileName;
    // Waits at most 600 times 50 ms, which is 30 seconds. The signal is sent only after the file
    // has appeared.
    for (int i = 0; i < 600 && !std::filesystem::exists(ini); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(ini));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    // Without a handler SIGTERM would kill the process and WIFEXITED would be false. A normal exit
    // therefore shows that the program ended itself.
    ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}
