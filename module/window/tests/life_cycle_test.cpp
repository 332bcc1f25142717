/*
 * Takes the main window through its life: the load, the start-up timer and the unload, with the
 * refusals and failures that can break into each. A test sets the process-wide state in host
 * (session, settings, flags, ports), loads a window on the seams of the fixture's fakes, acts on
 * it and then reads the same state back. The window's calls to its procedures land in order in
 * f.log.calls, and its message boxes are recorded and answered from a queue filled beforehand.
 * Because the load itself rewrites part of the host state, the order of setting values and loading
 * matters in the tables.
 */
#include "window/frmvelaud.h"

#include "window_fakes.h"

#include "host/error_report.h"
#include "host/settings_file.h"

#include <filesystem>
#include <QTabWidget>

using namespace zam;
using namespace zam::window;
using fakes::ModuleFolder;

namespace {

class MainWindow : public ModuleFolder {
protected:
    // Construction and Form_Load are two steps; a test that must change the window between them
    // makes it by hand instead. The window is a local of the test, so it goes before the fixture's
    // fakes that its seams come from.
    std::unique_ptr<frmvelaud> load() {
        auto w = std::make_unique<frmvelaud>(f.seams());
        w->Form_Load();
        return w;
    }
    // A stored action of the data type and format, selected, as registration hands it.
    std::shared_ptr<noah::Action> storedAction(std::optional<int16_t> code, int16_t format) {
        // Starting the server comes first, as the client, session and action are all made in its
        // store. A case that resets host::noahSession has to do so before calling this, since the
        // server is afterwards read from that session.
        auto server = startNoah();
        auto& store = server->store();
        store.createClient({1234, "Ann", "Lee", {}});
        const int32_t s = store.createSession(1234, {});
        noah::ActionRecord r;
        r.code = code;
        r.format = format;
        // The content is all zeros: the tests here judge an action by its data type and format,
        // not by what it holds.
        r.publicData = noah::ByteArray(format == 100 ? 40000 : 36128, 0);
        const int32_t a = store.storeAction(1234, s, r);
        // The selection has to stand before registerModule, whose out parameter then brings the
        // selected action. The connection and the third object are let go on return; only the
        // action is handed to the caller.
        store.select({1234, s, a, std::nullopt});
        std::shared_ptr<noah::Connection> c;
        std::shared_ptr<noah::Action> action;
        std::shared_ptr<void> other;
        server->registerModule(server->config().moduleIdentifier, c, action, other);
        return action;
    }
    // `from` is the size of the log noted just before the step under test. The log must not be
    // cleared in between, or the range would start past its end. With no new calls the result is
    // empty.
    std::vector<std::string> callsAfter(size_t from) const {
        return {f.log.calls.begin() + static_cast<long>(from), f.log.calls.end()};
    }
    fakes::FakeSeams f;
};

} // namespace

TEST_F(MainWindow, FormLoadRunsItsStepsInOrderAndLeavesTheFlags) {
    // This setting comes back as the argument of openNEWAudioSession in the list below.
    // SessionDecision switches it off and expects false there. The two flags after it start as
    // true so that their reset by the load can be seen.
    host::audiometerSettings.showLatestAudiogram = true;
    host::moduleFlags.listeningLoopActive = true;
    host::instrumentPorts.mq7PreparedForAudiometry = true;
    auto w = std::make_unique<frmvelaud>(f.seams());
    // Set after construction and before the load, so the 0 expected below shows that Form_Load
    // clears it.
    w->grids().setModifiedFlag();
    w->Form_Load();
    // The whole log is compared, so a step that is added, dropped or moved fails the test. The
    // order also serves AFailureDuringTheLoad, which picks one step before the session is opened
    // and one after.
    const std::vector<std::string> expected{
        "updateCurrentEarLabels 1",
        "LoadCurveColors 17",
        "LoadCurveColors 18",
        "placeGraphAxisLabels",
        "fillAmplitudeList cmbAmpL 5.0",
        "fillAmplitudeList cmbAmpR 5.0",
        "fillFrequencyLevelCombos",
        "resetRECDREDDValues",
        "getAUDControlPanelFromRegisteryVORP",
        "VORPInitializeFrontPanel",
        "getAUDControlPanelFromRegistery",
        "initCurveTypeSelection",
        "openNEWAudioSession true",
        "placeGraphPositionLabels",
    };
    EXPECT_EQ(f.log.calls, expected);
    EXPECT_TRUE(host::moduleFlags.mainFormLoaded);
    EXPECT_FALSE(host::moduleFlags.listeningLoopActive);
    // Back at 0, so the controls react to the user again once the load is done.
    EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);
    EXPECT_FALSE(host::instrumentPorts.mq7PreparedForAudiometry);
    EXPECT_EQ(host::instrumentPorts.audiometerType, -1);
    EXPECT_EQ(w->grids().getModifiedFlag(), 0);
    EXPECT_EQ(w->helpContext, 36);
    EXPECT_TRUE(w->keyPreview);
    EXPECT_TRUE(w->Timer1.isActive());
    // At 500 ms a tick, the fourth one, on which the timer acts, comes two seconds after the
    // start.
    EXPECT_EQ(w->Timer1.interval(), 500);
    EXPECT_EQ(host::PointerDepth(), -1);
    EXPECT_EQ(w->grids().CrvGrid1.TextMatrix(12, 0), "16000");
    EXPECT_TRUE(messages().empty());
}

TEST_F(MainWindow, SessionDecision) {
    struct Case {
        const char* name;
        int16_t mode;
        bool action;
        std::optional<int16_t> code;
        int16_t format;
        std::string call;
        int16_t modeAfter;
        int16_t formatAfter; // 0: no current action
    };
    // An existing session is opened only when the mode is 2, an action is there, its data type is
    // 1 and its format is 100 or 200. Every other row ends as a new test: mode 1 and no current
    // action. The argument of openExistingAudioSession is true for format 100 alone.
    const Case cases[] = {
        {"new test", 1, false, 1, 200, "openNEWAudioSession false", 1, 0},
        {"new test ignores an action", 1, true, 1, 200, "openNEWAudioSession false", 1, 0},
        {"existing without action", 2, false, 1, 200, "openNEWAudioSession false", 1, 0},
        {"not an audiogram", 2, true, 2, 200, "openNEWAudioSession false", 1, 0},
        {"no data type", 2, true, std::nullopt, 0, "openNEWAudioSession false", 1, 0},
        {"format 200", 2, true, 1, 200, "openExistingAudioSession false", 2, 200},
        {"format 100", 2, true, 1, 100, "openExistingAudioSession true", 2, 100},
        {"format 300", 2, true, 1, 300, "openNEWAudioSession false", 1, 0},
    };
    host::audiometerSettings.showLatestAudiogram = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session is shared by the whole process; without the reset an action from the row
        // before would still be current in the rows without one.
        host::noahSession = {};
        host::noahSession.sessionMode = c.mode;
        if (c.action) host::noahSession.currentAudiogramAction = storedAction(c.code, c.format);
        f.log.calls.clear();
        f.noah.openedFormats.clear();
        auto w = load();
        const auto& calls = f.log.calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.call), calls.end());
        // The prefix matches both the new and the existing open, so the count of 1 proves that one
        // was made and not both.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.starts_with("open"); }), 1);
        EXPECT_EQ(host::noahSession.sessionMode, c.modeAfter);
        const auto& current = host::noahSession.currentAudiogramAction;
        EXPECT_EQ(current ? current->DataType()->Format() : 0, c.formatAfter);
        // Format 100 is read from the action itself; the lifecycle (faked here) puts the copy
        // in its place when the open succeeds.
        if (c.format == 100) {
            EXPECT_EQ(f.noah.openedFormats, std::vector<int16_t>{100});
        }
    }
}

TEST_F(MainWindow, AFailureDuringTheLoadIsReportedAndTheSessionDecisionStands) {
    struct Case {
        const char* failAt;
        int16_t modeAfter; // a failure before the decision leaves a new test
        bool actionKept;
    };
    // By the order of the load, placeGraphAxisLabels comes before the opening of the session and
    // placeGraphPositionLabels after it. The first failure therefore leaves a new test without an
    // action, the second leaves mode 2 and the action as they were.
    const Case cases[] = {{"placeGraphAxisLabels", 1, false}, {"placeGraphPositionLabels", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        ui.messages().shown.clear();
        host::noahSession.sessionMode = 2;
        host::noahSession.currentAudiogramAction = storedAction(1, 200);
        f.log.calls.clear();
        f.log.failAt = c.failAt;
        // The injected failure must end inside Form_Load as one message; if it got out, load()
        // would throw and the test would stop here.
        auto w = load();
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("form_LOAD_ERROR: injected failure of ") + c.failAt});
        EXPECT_EQ(ui.messages().shown[0].caption, host::moduleTitle);
        EXPECT_EQ(host::noahSession.sessionMode, c.modeAfter);
        EXPECT_EQ(host::noahSession.currentAudiogramAction != nullptr, c.actionKept);
        // The suppression and the pointer depth return to their resting values although the load
        // broke off half way. Otherwise the controls of a window that stays open would remain
        // deaf.
        EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);
        EXPECT_TRUE(host::moduleFlags.mainFormLoaded);
        EXPECT_EQ(f.log.has("openExistingAudioSession false"), c.actionKept);
        EXPECT_EQ(host::PointerDepth(), -1);
    }
}

TEST_F(MainWindow, Timer1ActsOnceAtTheFourthTick) {
    struct Case {
        const char* name;
        bool check;
        bool connected;
        std::optional<int> answer;
        int32_t view;
        bool checkAfter;
        int tab;
    };
    // The question comes only with the check on and no connection. Yes switches the check off, No
    // keeps it. The pages run from 0 to 6, so a stored view of 7 names none of them and the window
    // stays on page 0.
    const Case cases[] = {
        {"connected", true, true, std::nullopt, 5, true, 5},
        {"check off", false, false, std::nullopt, 6, false, 6},
        {"answer yes", true, false, ui::mb::Yes, 0, false, 0},
        {"answer no", true, false, ui::mb::No, 2, true, 2},
        {"stored view 7", false, false, std::nullopt, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages().shown.clear();
        // The file gets the value before the load and the settings in memory get it after, so both
        // agree when the timer acts. The end of the test reads both again, as the answer Yes has
        // to reach the file too.
        host::writeINIValue(host::iniFilePath, "Audiometric", "Check Connection At Start", c.check);
        auto w = load();
        host::audiometerSettings.checkConnectionAtStart = c.check;
        host::audiometerSettings.defaultOpeningScreenAudiometer = c.view;
        f.link.connected = c.connected;
        if (c.answer) ui.messages().answers.push_back(*c.answer);
        f.log.calls.clear();
        // The ticks are made by calling the handler. No event loop runs in between, so the active
        // timer adds none of its own. The first three must neither call anything nor change the
        // page.
        for (int tick = 1; tick <= 3; ++tick) w->Timer1_Timer();
        EXPECT_TRUE(f.log.calls.empty());
        EXPECT_TRUE(w->Timer1.isActive());
        EXPECT_EQ(w->SSTab1->currentIndex(), 0);
        w->Timer1_Timer();
        EXPECT_FALSE(w->Timer1.isActive());
        EXPECT_EQ(f.log.has("isAudiometerConnected"), c.check);
        if (c.answer) {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0], "No connection found with the KORVA Audiometer. Do you want to disable audiometer "
                                     "connection check at start up?");
            EXPECT_EQ(ui.messages().shown[0].caption, host::kApplicationTitle);
            EXPECT_EQ(ui.messages().shown[0].style, ui::mb::YesNo);
        } else {
            EXPECT_TRUE(messages().empty());
        }
        EXPECT_EQ(host::audiometerSettings.checkConnectionAtStart, c.checkAfter);
        EXPECT_EQ(host::iniBool(host::readINIValue(host::iniFilePath, "Audiometric", "Check Connection At Start")),
                  c.checkAfter);
        EXPECT_EQ(w->SSTab1->currentIndex(), c.tab);
    }
}

TEST_F(MainWindow, UnloadRefusesWhileListening) {
    auto w = load();
    host::moduleFlags.listeningLoopActive = true;
    // Noted after the load, so the comparison below sees only what the unload did.
    const size_t from = f.log.calls.size();
    EXPECT_FALSE(w->Unload());
    EXPECT_EQ(messages(), std::vector<std::string>{"The program will stop 'Listening to the audiometer' before closing "
                                                   "this window. Please quit again!"});
    EXPECT_EQ(ui.messages().shown[0].caption, host::kApplicationTitle);
    // The refusal stops the listening and does nothing else: no panel settings are stored and no
    // port is closed, so the window can go on working.
    EXPECT_EQ(callsAfter(from), std::vector<std::string>{"setListeningState false"});
    EXPECT_TRUE(host::moduleFlags.mainFormLoaded);
    EXPECT_FALSE(w->unloaded());
}

TEST_F(MainWindow, UnloadTable) {
    struct Case {
        const char* name;
        bool modified;
        int16_t mode;
        std::optional<int> answer;
        bool saveResult;
        int16_t type;
        bool connected;
        int tab;
        std::string question; // "" no question
        bool saved;
        bool gone;
        int32_t nextView; // -1: not stored
        std::vector<std::string> tail; // the calls after the save prompt
    };
    // The analyzer's port, 2, is closed before the audiometer's, 1; the loop gives the ports these
    // numbers. A refused unload has no tail, which means that both stay open.
    const std::vector<std::string> close{"closeInstrumentPort 2", "closeInstrumentPort 1"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), close.begin(), close.end());
        return head;
    };
    // The view to open next time follows the audiometer type first: 35 gives 5, 135 gives 6 even
    // when not connected, 100 and 102 give 0 whatever page is shown. With type -1 the current page
    // is kept if it is 5 or 6, and page 3 becomes 0. The release, in contrast, needs a connection,
    // and type 35 gets none.
    const Case cases[] = {
        {"unmodified", false, 1, std::nullopt, true, -1, false, 0, "", false, true, 0, close},
        {"new test, yes", true, 1, ui::mb::Yes, true, -1, false, 5, "Do you want to save the new audiogram test?", true, true, 5, close},
        {"existing, no", true, 2, ui::mb::No, true, -1, false, 6, "Do you want to save the changes?", false, true, 6, close},
        {"cancel", true, 1, ui::mb::Cancel, true, -1, false, 0, "Do you want to save the new audiogram test?", false, false, -1, {}},
        {"failed save", true, 2, ui::mb::Yes, false, -1, false, 0, "Do you want to save the changes?", true, false, -1, {}},
        {"other mode asks nothing", true, 3, std::nullopt, true, -1, false, 3, "", false, true, 0, close},
        {"MQ7", false, 1, std::nullopt, true, 35, true, 0, "", false, true, 5, close},
        {"TAX 100", false, 1, std::nullopt, true, 100, true, 6, "", false, true, 0, with({"releaseAudiometer"})},
        {"TAX 102", false, 1, std::nullopt, true, 102, true, 5, "", false, true, 0, with({"releaseAudiometer"})},
        {"VORP", false, 1, std::nullopt, true, 135, true, 0, "", false, true, 6,
         with({"releaseAudiometer", "clearVORPClientInfo"})},
        {"VORP not connected", false, 1, std::nullopt, true, 135, false, 0, "", false, true, 6, close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages().shown.clear();
        host::noahSession = {};
        host::noahSession.currentAudiogramAction = storedAction(1, 200);
        host::noahSession.sessionMode = 2;
        // An own reference, so the close requests can be counted after the unload has changed the
        // session.
        auto server = host::noahSession.noahModuleServer;
        auto w = load();
        // Set after the load, which decides the mode itself and leaves the audiometer type at -1.
        host::noahSession.sessionMode = c.mode;
        host::instrumentPorts.analyzerPort = 2;
        host::instrumentPorts.audiometerPort = 1;
        host::instrumentPorts.audiometerType = c.type;
        host::audiometerSettings.audiometerConnected = c.connected;
        // A mark that no successful unload stores, so a row expecting -1 shows that the setting
        // was left alone.
        host::audiometerSettings.defaultOpeningScreenAudiometer = -1;
        w->SSTab1->setCurrentIndex(c.tab);
        if (c.modified) w->grids().setModifiedFlag();
        f.noah.saveResult = c.saveResult;
        if (c.answer) ui.messages().answers.push_back(*c.answer);
        int unloadedCalls = 0;
        w->onUnloaded = [&] { ++unloadedCalls; };
        const size_t from = f.log.calls.size();
        const bool gone = w->Unload();

        EXPECT_EQ(gone, c.gone);
        EXPECT_EQ(unloadedCalls, c.gone ? 1 : 0);
        EXPECT_EQ(host::moduleFlags.mainFormLoaded, !c.gone);
        if (c.question.empty()) {
            EXPECT_TRUE(messages().empty());
        } else {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0], c.question);
            EXPECT_EQ(ui.messages().shown[0].caption, "Exiting Audigrams");
            EXPECT_EQ(ui.messages().shown[0].style, ui::mb::YesNoCancel);
        }
        // The panel settings are stored before the question is asked, so these two calls are there
        // even when the user cancels or the save fails.
        std::vector<std::string> expected{"setAUDControlPanelToRegistery", "setAUDControlPanelToRegisteryVORP"};
        if (c.saved) expected.push_back("saveAudioSession");
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(callsAfter(from), expected);
        EXPECT_EQ(host::audiometerSettings.defaultOpeningScreenAudiometer, c.nextView);
        // The server is asked to close once, and only when the window really goes.
        EXPECT_EQ(server->closeRequests(), c.gone ? 1 : 0);
        EXPECT_EQ(host::noahSession.currentAudiogramAction == nullptr, c.gone);
        // The flag survives a save: a later close asks again.
        if (c.saved && c.gone) {
            EXPECT_EQ(w->grids().getModifiedFlag(), -1);
        }
    }
}

TEST_F(MainWindow, UnloadStoresTheSettingsOnExitWhenAsked) {
    auto w = load();
    host::audiometerSettings.saveSettingsOnExit = true;
    w->SSTab1->setCurrentIndex(6);
    ASSERT_TRUE(w->Unload());
    EXPECT_EQ(host::iniLong(host::readINIValue(host::iniFilePath, "Audiometric", "Default Opening Screen Audiometer")), 6);

    // A folder in the file's place: the failed write is told with the file's path, and the
    // unload still closes the ports.
    auto w2 = load();
    host::instrumentPorts.audiometerPort = 1;
    host::instrumentPorts.analyzerPort = 2;
    std::filesystem::remove(host::iniFilePath);
    std::filesystem::create_directory(host::iniFilePath);
    // Taken after the second load; the ports closed by the first unload must not count for this
    // one.
    const size_t before = f.log.calls.size();
    ASSERT_TRUE(w2->Unload());
    EXPECT_EQ(messages(), std::vector<std::string>{"UnloadingAudiometricWindow_ERR: Path/File access error: " +
                                                   host::iniFilePath});
    const auto calls = callsAfter(before);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "closeInstrumentPort 1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "closeInstrumentPort 2"), calls.end());
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
}

TEST_F(MainWindow, AFailedCloseRequestIsIgnoredAndAnUnloadErrorIsReported) {
    auto server = startNoah();
    // The request to the server fails, but the unload neither reports it nor stops for it.
    server->hooks().failCloseRequest = true;
    auto w = load();
    EXPECT_TRUE(w->Unload());
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);

    auto w2 = load();
    // Fails the first call of the unload. The error is told, and the window goes all the same.
    f.log.failAt = "setAUDControlPanelToRegistery";
    EXPECT_TRUE(w2->Unload()); // the window still goes
    EXPECT_EQ(messages(), std::vector<std::string>{"UnloadingAudiometricWindow_ERR: injected failure of "
                                                   "setAUDControlPanelToRegistery"});
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
}

TEST_F(MainWindow, ClosingTheWindowRunsTheUnload) {
    auto w = load();
    w->show();
    w->grids().setModifiedFlag();
    // The load without a session made a new test, and it is now marked as modified, so the close
    // asks. Assigning the list instead of adding to it leaves exactly one answer for each close.
    ui.messages().answers = {ui::mb::Cancel};
    // QWidget::close returns false when the close event is ignored, which is how a refused Unload
    // reaches the caller and keeps the window on the screen.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ui.messages().answers = {ui::mb::No};
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->unloaded());
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
}
