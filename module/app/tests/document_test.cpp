/*
 * Drives the module's main document against a real Noah store in a temporary folder and fake seams
 * that log each call instead of reaching instruments. A test usually seeds client, session and
 * actions, starts the document so that it registers through the host below, then acts as Noah or
 * the user and compares the global host state, the message texts and the logged calls. The host
 * state outlives a document, so tests that loop over cases reset what the next case depends on.
 * Seeding has to come before the start, because registration reads the selection from the store.
 */
#include "app/document.h"

#include "window/frmvelaud.h"
#include "window_fakes.h"

#include "help/help.h"
#include "host/error_report.h"
#include "host/settings_file.h"
#include "noahdata/session_records.h"

#include <filesystem>
#include <QAction>
#include <fstream>
#include <QFrame>

using namespace zam;
using app::ZAMAudiometerUDMain;

namespace {

constexpr int32_t kClient = 1234;

// Noah's part over a store in the module folder.
class StoreHost : public app::NoahHost {
public:
    // Members initialise in declaration order, so config has to stay declared above server: the
    // server is built from the member, the parameter having been moved from by then.
    explicit StoreHost(noah::Config c) : config(std::move(c)), server(std::make_shared<noah::ModuleServer>(config)) {}
    // Hands the document the same server object the test holds, so a test can later remove actions
    // or ask the safe-to-close question as Noah would and the document hears it.
    Registration createAndRegister() override {
        Registration r;
        r.server = server;
        server->registerModule(identifier, r.connection, r.action, r.other);
        return r;
    }
    // Changing the path here does not move a server already built; tests that switch databases
    // assign a new server as well.
    noah::Config config;
    std::shared_ptr<noah::ModuleServer> server;
    // Read at registration, so a test that wants a refusal must change it before starting the
    // document.
    int32_t identifier = noahdata::moduleIdentifier;
};

class Document : public window::fakes::ModuleFolder {
protected:
    // The session is a global that an earlier test may have filled. The scripted viewer records
    // help requests instead of opening them.
    Document() {
        host::noahSession = {};
        help::setHelpViewer(helpViewer);
    }
    // The document goes first, while the fakes and the viewer it may use are still there; then the
    // global viewer is unset so that it does not outlast the test.
    ~Document() override {
        doc.reset();
        help::setHelpViewer(nullptr);
    }
    // Looks the server up on each call, so after a test replaces the server this is the new
    // database's store.
    noah::Store& store() { return noahHost.server->store(); }
    // A client with a session holding one action of each given (code, format); the action at
    // `selected` (1-based, 0 none) is the selection.
    void seed(std::vector<std::pair<std::optional<int16_t>, int16_t>> actions, int selected) {
        // The order follows the ownership: the client before its session, the session before its
        // actions, and the selection last, since it names all of them.
        store().createClient({kClient, "Ann", "Lee", {}});
        const int32_t s = store().createSession(kClient, {});
        for (auto [code, format] : actions) {
            noah::ActionRecord r;
            r.code = code;
            r.format = format;
            // Every action carries the same zeroed data, so cases differ just by code and format.
            r.publicData = noah::ByteArray(36128, 0);
            store().storeAction(kClient, s, r);
        }
        // The client and session are selected in either case: with selected 1 the action is 1,
        // with 0 it is left unset.
        store().select({kClient, s, selected ? std::optional<int32_t>(selected) : std::nullopt, std::nullopt});
    }
    // The reference is valid until doc is reset, which the looping tests do before they start the
    // next document.
    ZAMAudiometerUDMain& start() {
        doc = std::make_unique<ZAMAudiometerUDMain>(f.seams(), noahHost);
        doc->UserDocument_Initialize();
        return *doc;
    }
    // Keeps the logged order, so tests can compare the sequence of closes and releases while calls
    // such as openExistingAudioSession drop out.
    std::vector<std::string> portCalls() const {
        std::vector<std::string> out;
        for (const auto& c : f.log.calls)
            if (c.starts_with("close") || c.starts_with("release")) out.push_back(c);
        return out;
    }

    // The document is declared after the seams and the host because members are destroyed in
    // reverse order, and it uses both.
    window::fakes::FakeSeams f;
    StoreHost noahHost{noah::Config{dir / "noah.sqlite", noah::Config::kDefaultModuleIdentifier}};
    std::shared_ptr<help::ScriptedHelpViewer> helpViewer = std::make_shared<help::ScriptedHelpViewer>();
    std::unique_ptr<ZAMAudiometerUDMain> doc;
};

} // namespace

// Mode 2 needs a selected action with code 1. An action of code 1 that is not selected, or a
// selected one of code 2, gives mode 1 and no current action.
TEST_F(Document, RegistrationDecidesTheModeAndTheCurrentAction) {
    struct Case {
        const char* name;
        std::optional<int16_t> code;
        int selected;
        int16_t mode;
        bool current;
    };
    const Case cases[] = {{"no action", 1, 0, 1, false}, {"code 2", 2, 1, 1, false}, {"code 1", 1, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A database per case lets seed create client 1234 again and keeps action numbers starting
        // at 1.
        noahHost.config.databasePath = dir / (std::string(c.name) + ".sqlite");
        noahHost.server = std::make_shared<noah::ModuleServer>(noahHost.config);
        seed({{c.code, 200}}, c.selected);
        // Drops the calls of the case before, which would otherwise count in the check for
        // openExistingAudioSession.
        f.log.calls.clear();
        auto& d = start();
        ASSERT_NE(d.mainWindow(), nullptr);
        EXPECT_TRUE(d.mainWindow()->isVisible());
        EXPECT_EQ(host::noahSession.sessionMode, c.mode);
        EXPECT_EQ(host::noahSession.currentAudiogramAction != nullptr, c.current);
        EXPECT_EQ(host::noahSession.noahModuleServer, noahHost.server);
        EXPECT_EQ(f.log.has("openExistingAudioSession false"), c.current);
        EXPECT_TRUE(messages().empty());
        // The window closes while its document still exists, then the document goes, then the
        // global session lets go of this case's server.
        d.mainWindow()->Unload();
        doc.reset();
        host::noahSession = {};
    }
}

TEST_F(Document, ARefusedRegistrationReportsAndOpensNoWindow) {
    noahHost.identifier = 4711;
    auto& d = start();
    ASSERT_EQ(messages().size(), 1u);
    // Compares the text up to the error number and its full stop; the description after it is left
    // open.
    EXPECT_TRUE(messages()[0].starts_with("Initializing_ERROR: " + std::to_string(noah::Error::kPlatformCallFailed) + ". "))
        << messages()[0];
    EXPECT_EQ(d.mainWindow(), nullptr);
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
    EXPECT_EQ(host::PointerDepth(), -1);
}

// Stored numbers count from 1 and indexes from 0, so "3" gives 2. When both are equal the
// audiometer keeps its port and the analyzer moves: "2" and "2" give audiometer 1 and analyzer 2,
// while "255" and "255" give audiometer 254 and analyzer 253, a step down at the top of the range.
TEST_F(Document, StoredPortsBecomeTwoDifferentIndexes) {
    struct Case {
        const char* name;
        std::optional<std::string> analyzer, audiometer;
        int16_t analyzerPort, audiometerPort;
        bool reported;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "3", 0, 2, false},
        {"zero", "0", "3", 0, 2, false},
        {"300", "300", "3", 0, 2, false},
        {"not a number", "abc", "abc", 1, 0, true},
        {"2 and 2", "2", "2", 2, 1, false},
        {"255 and 255", "255", "255", 253, 254, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages().shown.clear();
        // Both keys are rewritten for each row because the file is shared by all of them. The
        // audiometer text can be dereferenced since every row has one.
        host::writeINIValue(host::iniFilePath, "Com Ports", "Audiometer Port", *c.audiometer);
        host::writeINIValue(host::iniFilePath, "Com Ports", "Analyzer Port", c.analyzer.value_or(""));
        // Runs the settings step alone on a document that never registers, so no client or session
        // is seeded.
        ZAMAudiometerUDMain d(f.seams(), noahHost);
        d.initializePROGRAM();
        EXPECT_EQ(host::instrumentPorts.analyzerPort, c.analyzerPort);
        EXPECT_EQ(host::instrumentPorts.audiometerPort, c.audiometerPort);
        // The fallback is also written back, in the stored counting: "1" for index 0.
        if (!c.analyzer) {
            EXPECT_EQ(host::iniText(host::readINIValue(host::iniFilePath, "Com Ports", "Analyzer Port")), "1");
        }
        if (c.reported) {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0], "initializePROGRAM_ERR: Type mismatch");
        } else {
            EXPECT_TRUE(messages().empty());
        }
    }
}

TEST_F(Document, TheDateMenuStoresAtOnceAndShowsTheFormatInEffect) {
    {
        // The inner scope ends this document before the loop below starts others.
        ZAMAudiometerUDMain d(f.seams(), noahHost);
        d.mnuYear_Click(4);
        EXPECT_EQ(host::generalDateFormat, "dd/mm/yyyy");
        EXPECT_EQ(host::iniText(host::readINIValue(host::iniFilePath, "Dorvik System", "General Date Format")),
                  "dd/mm/yyyy");
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.mnuYear[i]->isChecked(), i == 4);
        d.mnuYear_Click(9); // outside the table: row 3
        EXPECT_EQ(host::generalDateFormat, "mm/dd/yyyy");
    }
    struct Case {
        const char* stored;
        int checked; // -1 none
    };
    // A stored format outside the menu's six stays in effect but ticks no entry, hence -1 for
    // "dd.mm.yyyy".
    for (const Case& c : {Case{"dd/mm/yyyy", 4}, Case{"yyyy/mm/dd", 5}, Case{"dd.mm.yyyy", -1}}) {
        SCOPED_TRACE(c.stored);
        host::writeINIValue(host::iniFilePath, "Dorvik System", "General Date Format", std::string(c.stored));
        host::generalDateFormat.clear(); // a fresh process
        seed({}, 0);
        auto& d = start();
        EXPECT_EQ(host::generalDateFormat, c.stored);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.mnuYear[i]->isChecked(), i == c.checked) << i;
        d.mainWindow()->Unload();
        doc.reset();
        // Prepares the next round's empty database, as seed creates the same client again. The
        // names come out as d6, d7 and d1; adding 2 keeps the -1 row from putting a minus sign in
        // the name.
        noahHost.config.databasePath = dir / (std::string("d") + std::to_string(c.checked + 2) + ".sqlite");
        noahHost.server = std::make_shared<noah::ModuleServer>(noahHost.config);
    }
}

TEST_F(Document, HelpAsksForContext37) {
    ZAMAudiometerUDMain d(f.seams(), noahHost);
    // The document is constructed but not initialised here, so the test sets the paths itself
    // before reading the help file's.
    host::setModulePaths();
    const auto page = help::helpPage(host::helpFilePath, 37);
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
    d.mnuHelp_Click();
    ASSERT_EQ(helpViewer->opened.size(), 1u);
    EXPECT_EQ(helpViewer->opened[0].second, 37);
    EXPECT_EQ(helpViewer->opened[0].first, host::helpFilePath);
}

TEST_F(Document, SafeToCloseClosesThePortsOnlyWhenTheWindowIsGone) {
    seed({}, 0);
    auto& d = start();
    // Different values let the log tell the ports apart: 2 is the analyzer, 1 the audiometer.
    host::instrumentPorts.analyzerPort = 2;
    host::instrumentPorts.audiometerPort = 1;
    // Unsaved changes make the unload ask, and the scripted Cancel then keeps the window, the
    // ports and the loaded flag as they were.
    d.mainWindow()->grids().setModifiedFlag();
    ui.messages().answers = {ui::mb::Cancel};
    f.log.calls.clear();
    EXPECT_FALSE(noahHost.server->askSafeToClose());
    EXPECT_TRUE(portCalls().empty());
    EXPECT_NE(d.mainWindow(), nullptr);
    EXPECT_TRUE(host::moduleFlags.mainFormLoaded);

    ui.messages().answers = {ui::mb::No};
    EXPECT_TRUE(noahHost.server->askSafeToClose());
    // The unload closes both ports, then the answer closes them again: analyzer first.
    const std::vector<std::string> twice{"closeInstrumentPort 2", "closeInstrumentPort 1", "closeInstrumentPort 2",
                                         "closeInstrumentPort 1"};
    EXPECT_EQ(portCalls(), twice);
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);

    f.log.calls.clear();
    int16_t a = 0, b = 0;
    // Both arguments are results: they start at 0 and become 1 when closing is safe. With no
    // window left to unload, the ports are closed once instead of twice.
    d.ModSvr_SafeToClose(a, b); // with the window already closed
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(portCalls(), (std::vector<std::string>{"closeInstrumentPort 2", "closeInstrumentPort 1"}));
}

TEST_F(Document, TerminateUnloadsFirstSoTheReleaseReachesTheAudiometer) {
    seed({}, 0);
    auto& d = start();
    host::instrumentPorts.analyzerPort = 2;
    host::instrumentPorts.audiometerPort = 1;
    // Type and connected flag together stand for an audiometer in use, which is what makes the
    // unload send a release.
    host::instrumentPorts.audiometerType = 100;
    host::audiometerSettings.audiometerConnected = true;
    f.log.calls.clear();
    d.UserDocument_Terminate();
    // The first three calls come from the unload, with the release ahead of the closes because it
    // needs an open port. The last two are the termination's own closes, audiometer first.
    EXPECT_EQ(portCalls(), (std::vector<std::string>{"releaseAudiometer", "closeInstrumentPort 2", "closeInstrumentPort 1",
                                                     "closeInstrumentPort 1", "closeInstrumentPort 2"}));
    EXPECT_TRUE(d.terminated());
    // After termination neither the document nor the global session may hold on to Noah's objects.
    EXPECT_EQ(d.ModSvr, nullptr);
    EXPECT_EQ(d.moduleConnection, nullptr);
    EXPECT_EQ(host::noahSession.noahModuleServer, nullptr);
    EXPECT_EQ(host::noahSession.currentAudiogramAction, nullptr);
}

TEST_F(Document, SettingsThatCannotBeSavedAtExitAreReportedWithTheFilesPath) {
    const std::string failed = "Path/File access error: " + host::iniFilePath;
    struct Case {
        const char* name;
        bool terminate; // else Noah's safe-to-close question
        std::vector<std::string> shown;
    };
    // One failed save is reported twice, first by the window's unload and then by the caller that
    // passed through it; the termination's text also carries the error number 75.
    const Case cases[] = {
        {"safe to close", false, {"UnloadingAudiometricWindow_ERR: " + failed, "ModSvr_SafeToClose_ERR: " + failed}},
        {"terminate", true, {"UnloadingAudiometricWindow_ERR: " + failed, "ZALinkActXExeMain_Terminate_ERR: 75. " + failed}},
    };
    seed({}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = start();
        host::audiometerSettings.saveSettingsOnExit = true;
        // A directory in place of the settings file makes the write at exit fail without depending
        // on file permissions.
        std::filesystem::remove_all(host::iniFilePath);
        std::filesystem::create_directory(host::iniFilePath);
        ui.messages().shown.clear();
        if (c.terminate) {
            d.UserDocument_Terminate();
            EXPECT_TRUE(d.terminated());
        } else {
            int16_t a = 0, b = 0;
            d.ModSvr_SafeToClose(a, b);
            EXPECT_EQ(a, 1); // the window went: safe all the same
        }
        EXPECT_EQ(messages(), c.shown);
        // Removes the directory so that the next case can start with an ordinary settings file.
        std::filesystem::remove_all(host::iniFilePath);
        doc.reset();
    }
}

TEST_F(Document, RemovingTheCurrentActionOrItsSessionOpensANewSession) {
    struct Case {
        const char* name;
        bool session;  // remove a session, else an action
        bool current;  // the current one, else another
        bool opens;
    };
    const Case cases[] = {{"other action", false, false, false},
                          {"current action", false, true, true},
                          {"other session", true, false, false},
                          {"current session", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noahHost.config.databasePath = dir / (std::string(c.name) + ".sqlite");
        noahHost.server = std::make_shared<noah::ModuleServer>(noahHost.config);
        // Two actions in the first session, the first one selected, and a second session below
        // give each case a current item at position 1 and another at position 2.
        seed({{1, 200}, {1, 200}}, 1);
        store().createSession(kClient, {}); // a second session
        auto& d = start();
        ASSERT_NE(host::noahSession.currentAudiogramAction, nullptr);
        f.log.calls.clear();
        auto client = noahHost.server->currentClient();
        if (c.session) {
            noahHost.server->removeSession(client->sessions()->item(c.current ? 1 : 2));
        } else {
            noahHost.server->removeAction(client->sessions()->item(1)->actions()->item(c.current ? 1 : 2));
        }
        // Either argument of the call counts, as the case is about whether a new session opens at
        // all.
        EXPECT_EQ(f.log.has("openNEWAudioSession true") || f.log.has("openNEWAudioSession false"), c.opens);
        EXPECT_EQ(host::noahSession.currentAudiogramAction == nullptr, c.opens);
        EXPECT_TRUE(messages().empty());
        d.mainWindow()->Unload();
        doc.reset();
        host::noahSession = {};
    }
}

TEST_F(Document, ResizeCentresThePanelWhenThereIsRoom) {
    ZAMAudiometerUDMain d(f.seams(), noahHost);
    d.show();
    struct Case {
        int width;
        int left;
    };
    // The expected values fit a panel 360 wide, centred with whole-number division: (600 - 360) /
    // 2 is 120, (361 - 360) / 2 is 0, and at 200 the negative result is held at 0.
    for (const Case& c : {Case{600, 120}, Case{361, 0}, Case{360, 0}, Case{200, 0}}) {
        d.centralWidget()->setFixedWidth(c.width);
        // Called directly, so the check does not wait for a resize event from the window system.
        d.UserDocument_Resize();
        EXPECT_EQ(d.SSPanel1->x(), c.left) << c.width;
    }
}

// Each case names a logged call that is to fail, the action that leads to it, and the exact
// messages in the order they appear.
TEST_F(Document, TrapTextsOnInjectedFailures) {
    struct Case {
        const char* name;
        std::string failAt;
        std::function<void(ZAMAudiometerUDMain&)> act;
        std::vector<std::string> texts;
    };
    const std::string injected = "5. injected failure of ";
    const Case cases[] = {
        {"safe to close", "closeInstrumentPort 2",
         [](ZAMAudiometerUDMain& d) {
             // The unload meets the failure first and reports it; the question then fails on the
             // same port, and both results stay 0, so Noah is not told that closing is safe.
             d.mainWindow()->Unload();
             int16_t a = 0, b = 0;
             d.ModSvr_SafeToClose(a, b);
             EXPECT_EQ(a, 0);
             EXPECT_EQ(b, 0);
         },
         {"UnloadingAudiometricWindow_ERR: injected failure of closeInstrumentPort 2",
          "ModSvr_SafeToClose_ERR: injected failure of closeInstrumentPort 2"}},
        {"terminate", "closeInstrumentPort 1",
         [](ZAMAudiometerUDMain& d) { d.UserDocument_Terminate(); },
         {"UnloadingAudiometricWindow_ERR: injected failure of closeInstrumentPort 1",
          "ZALinkActXExeMain_Terminate_ERR: " + injected + "closeInstrumentPort 1"}},
        {"action removed", "openNEWAudioSession false",
         [](ZAMAudiometerUDMain&) {
             // A reference of its own keeps the server alive while the removal calls back into the
             // document.
             auto server = host::noahSession.noahModuleServer;
             server->removeAction(server->currentClient()->sessions()->item(1)->actions()->item(1));
         },
         {"ModSvr_ActionRemoved_ERR: injected failure of openNEWAudioSession false"}},
    };
    host::audiometerSettings.showLatestAudiogram = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noahHost.config.databasePath = dir / (std::string(c.name) + ".sqlite");
        noahHost.server = std::make_shared<noah::ModuleServer>(noahHost.config);
        seed({{1, 200}}, 1);
        auto& d = start();
        // Set in the file as well as in memory, so a later read of the settings brings back the
        // same value.
        host::writeINIValue(host::iniFilePath, "Audiometric", "Show Latest Audiogram", false);
        host::audiometerSettings.showLatestAudiogram = false;
        host::instrumentPorts.analyzerPort = 2;
        host::instrumentPorts.audiometerPort = 1;
        ui.messages().shown.clear();
        // Armed after the start, so that the failure strikes the case's action and not the
        // document's own opening.
        f.log.failAt = c.failAt;
        c.act(d);
        EXPECT_EQ(messages(), c.texts);
        // Disarmed before the clean-up, whose unload would otherwise run into the same failure.
        // Termination can leave no window, hence the check that follows.
        f.log.failAt.clear();
        if (d.mainWindow()) d.mainWindow()->Unload();
        doc.reset();
        host::noahSession = {};
    }
}
