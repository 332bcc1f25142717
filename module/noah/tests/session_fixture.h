/*
 * Sets up a complete test session on a temporary database file: one client, one session, a module
 * server and window data owned by the fixture. Tests type into the grids and notes, drive the
 * session object, then compare the window data, the global host::noahSession and the stored
 * records. The stored helpers read the file rather than the server, so they see what was really
 * written. Because the host state is global, the constructor builds it in a fixed order and the
 * destructor resets it.
 */
#pragma once
// The lifecycle over the Noah stand-in with the window's data objects and a window that
// records the procedures called. Checks read the file through a store of their own.
#include "convert_fixture.h"

#include "noahdata/action_writer.h"
#include "noahdata/test_session.h"

#include "host/noah_refs.h"

namespace zam::noahdata::testing {

// Logs the display calls in order, so a test can check both presence and sequence. Clearing also
// acts on the grids, so a cleared test can be seen there.
struct RecordingWindow : SessionWindow {
    std::vector<std::string> calls;
    bool saveAsNew = false;
    // Must be set before ClearAudiogramScreen runs, since that method dereferences it.
    audiogram::AudiogramDataGrids* grids = nullptr;
    void ClearAudiogramScreen() override {
        calls.push_back("ClearAudiogramScreen");
        // Column 0 is left alone; the blanking starts at column 1.
        for (auto* g : {&grids->CrvGrid1, &grids->CrvGrid2, &grids->Grid3})
            for (int r = 0; r < g->Rows(); ++r)
                for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, "");
    }
    void fillFrequencyLevelCombos() override { calls.push_back("fillFrequencyLevelCombos"); }
    void displayAudioSessionCurves() override { calls.push_back("displayAudioSessionCurves"); }
    void drawSpeechogram() override { calls.push_back("drawSpeechogram"); }
    void prepareaudiosymbols() override { calls.push_back("prepareaudiosymbols"); }
    void checkAllCurveTypeBoxes() override { calls.push_back("checkAllCurveTypeBoxes"); }
    // Keeps the last value and adds nothing to calls.
    void setSaveAsNewEnabled(bool enabled) override { saveAsNew = enabled; }
};

class SessionTest : public ::testing::Test {
public:
    static constexpr std::int32_t kModule = 2301;
    static constexpr std::int32_t kClient = 42;

    // The steps build on each other: the client must exist before its session, the session before
    // it is selected, and the window needs its grids before a new test is opened.
    SessionTest() {
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        host::setModulePaths();
        host::SetGlobalVariables();
        host::readInitializationFile();
        host::ResetPointer();
        moduleIdentifier = kModule;
        createInitConditions();
        window.grids = &grids;
        open();
        server->store().createClient({kClient, "Ann", "Lee", {}});
        sessionNumber = server->store().createSession(kClient, {});
        server->store().select({kClient, sessionNumber, std::nullopt, std::nullopt});
        test.openNEWAudioSession(false);
        // Drops messages from the set-up, so shown holds those of the test body.
        ui.messages().shown.clear();
    }
    // Runs before the members are destroyed, so the global lets go of the server and the current
    // action while the temporary directory still exists.
    ~SessionTest() override {
        host::noahSession = {};
        unsetenv("ZAM_HOME");
    }

    // A fresh module server on the file, as at start-up.
    void open() {
        // The current action came from the previous server, so it is released before that server
        // is replaced.
        host::noahSession.currentAudiogramAction.reset();
        server = std::make_shared<noah::ModuleServer>(noah::Config{dir / "noah.sqlite", kModule});
        host::noahSession.noahModuleServer = server;
    }

    // What the file holds, through a store opened for the check.
    std::vector<noah::ActionSummary> stored() {
        noah::Store store(dir / "noah.sqlite", noah::Store::Open::ExistingOnly);
        return store.listActions(kClient);
    }
    noah::ActionRecord storedAction(std::int32_t session, std::int32_t number) {
        noah::Store store(dir / "noah.sqlite", noah::Store::Open::ExistingOnly);
        return store.readAction(kClient, session, number);
    }
    // Full records in listing order, so lists taken before and after a step can be compared index
    // by index.
    std::vector<noah::ActionRecord> storedRecords() {
        std::vector<noah::ActionRecord> all;
        for (const auto& a : stored()) all.push_back(storedAction(a.sessionNumber, a.actionNumber));
        return all;
    }

    // The module's action at a session and action number, fetched as the module would.
    std::shared_ptr<noah::Action> fetch(std::int32_t session, std::int32_t number) {
        // Items are counted from 1 and matched by number, not position, because the two differ
        // once something has been removed. The result is null if nothing matches.
        auto sessions = server->currentClient()->sessions();
        for (std::int32_t i = 1; i <= sessions->count(); ++i) {
            auto s = sessions->item(i);
            if (s->number() != session) continue;
            auto actions = s->actions();
            for (std::int32_t j = 1; j <= actions->count(); ++j)
                if (actions->item(j)->number() == number) return actions->item(j);
        }
        return nullptr;
    }

    // An action of the given public words, this module's unless told otherwise, dated today.
    std::int32_t storeAudiogram(std::int16_t format, const std::vector<std::int16_t>& words,
                                std::optional<std::vector<std::int16_t>> privateWords = std::nullopt,
                                std::int32_t creator = kModule, std::int32_t session = 0, int daysAgo = 0,
                                std::int16_t code = 1) {
        noah::ActionRecord r;
        r.code = code;
        r.format = format;
        // Version 3 goes with private words, and 0 with their absence.
        r.privateVersion = privateWords ? 3 : 0;
        r.creator = creator;
        r.date = r.secondDate = todayAsActionDate() - std::chrono::days(daysAgo);
        r.publicData = toBytes(words);
        if (privateWords) r.privateData = toBytes(*privateWords);
        r.description = "stored";
        // A session argument of 0 stands for the fixture's own session.
        return server->store().storeAction(kClient, session ? session : sessionNumber, r);
    }

    std::string cell(audiogram::FlexGridModel& g, int row, int col) { return g.TextMatrix(row, col); }
    std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (const auto& m : ui.messages().shown) t.push_back(m.text);
        return t;
    }
    // Matches the start of a message, so a fixed prefix is found whatever text follows it.
    bool shown(const std::string& prefix) {
        for (const auto& m : ui.messages().shown)
            if (m.text.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse: dir outlives the server whose file
    // it holds, and test comes last because it is built from the members above it.
    zam::testing::TempDir dir;
    ui::ScriptedUi ui;
    std::shared_ptr<noah::ModuleServer> server;
    std::int32_t sessionNumber = 0;
    FakePanel panel;
    audiogram::AudiogramDataGrids grids;
    audiogram::SpeechEntries speech;
    audiogram::PureToneAverages averages;
    audiogram::NoteEntries notes;
    audiogram::TaxPanelEntries taxPanel;
    audiogram::RecdReddBoxes recdBoxes;
    audiogram::RealEarValues realEar;
    audiogram::CurrentEar ear;
    RecordingWindow window;
    TestSession test{SessionWindowData{grids, speech, averages, notes, taxPanel, recdBoxes, realEar, ear}, window, panel};
};

} // namespace zam::noahdata::testing
