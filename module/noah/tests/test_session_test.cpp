// The test session lifecycle against the stand-in: the state table, refused and failed saves,
// opening each kind of action, the latest audiogram.
#include "session_fixture.h"

#include <cmath>

namespace zam::noahdata::testing {
namespace {

using host::kExistingTest;
using host::kNewTest;

// kSaved and kUpdated are also compared in full with the last message shown; the other three are
// looked up by prefix through shown.
constexpr const char* kSaved = "AUDIO session has been saved to NOAH Database.";
constexpr const char* kUpdated = "Current Audio session has been updated.";
constexpr const char* kRefused = "Modification made to this session cannot be saved over existing data.";
constexpr const char* kCannotConvert = "Cannot convert the NOAH data to module data format.";
constexpr const char* kUnreadable = "Unable to read the requested Audiometric test.";

// Right ear AC threshold at 1000 Hz (row 4).
constexpr int kRow1000 = 4;

// Follows one window through four saves, with the number of stored actions telling an add from an
// overwrite: 1 after the first save, still 1 after the same-day save, 2 after save as new, and 3
// after a new test is saved.
TEST_F(SessionTest, SavesFollowTheStateTable) {
    grids.CrvGrid2.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, "35");
    ASSERT_TRUE(test.saveAudioSession());
    EXPECT_EQ(host::noahSession.sessionMode, kExistingTest);
    EXPECT_EQ(texts().back(), kSaved);
    // The depth has to be back at -1 after the save, so no pointer change is left pending.
    EXPECT_EQ(host::PointerDepth(), -1);
    ASSERT_EQ(stored().size(), 1u);
    const auto first = storedAction(sessionNumber, 1);
    EXPECT_EQ(first.code, 1);
    EXPECT_EQ(first.format, 200);
    ASSERT_TRUE(host::noahSession.currentAudiogramAction);
    EXPECT_EQ(host::noahSession.currentAudiogramAction->number(), 1);
    // Its stored date is the open test's, as when it is opened again: the reports print it.
    EXPECT_EQ(test.openedActionDate, runtime::DateTime{std::trunc(runtime::today().serial)});

    // Today's own action: saved over.
    grids.CrvGrid2.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, "40");
    ASSERT_TRUE(test.saveAudioSession());
    EXPECT_EQ(texts().back(), kUpdated);
    ASSERT_EQ(stored().size(), 1u);
    // The count alone would also fit a save that wrote nothing; the changed public data shows that
    // action 1 was really rewritten.
    EXPECT_NE(storedAction(sessionNumber, 1).publicData, first.publicData);

    // Save as new, whatever the mode.
    ASSERT_TRUE(test.saveAsNewAudioSession());
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(host::noahSession.currentAudiogramAction->number(), 2);
    EXPECT_EQ(host::PointerDepth(), -1);

    // A new test: the next save adds again.
    test.openNEWAudioSession(false);
    EXPECT_EQ(host::noahSession.sessionMode, kNewTest);
    EXPECT_FALSE(host::noahSession.currentAudiogramAction);
    EXPECT_FALSE(window.saveAsNew);
    EXPECT_EQ(cell(grids.CrvGrid2, kRow1000, audiogram::earcol::AcHtl), "");
    // Nothing has been entered since the new test was opened, so this also shows that an empty
    // test can be stored.
    ASSERT_TRUE(test.saveAudioSession());
    EXPECT_EQ(stored().size(), 3u);
}

// The saved action stays current even when the filtered list's last session is another.
TEST_F(SessionTest, TheActionJustAddedStaysCurrent) {
    const auto later = server->store().createSession(kClient, {});
    // This audiogram is number 1 in its session, just as the one saved next is number 1 in the
    // fixture's session. Only the session number tells the two apart.
    storeAudiogram(200, PublicWords().w, std::nullopt, kModule, later);
    ASSERT_TRUE(test.saveAudioSession());
    const auto& current = host::noahSession.currentAudiogramAction;
    ASSERT_TRUE(current);
    EXPECT_EQ(current->session()->number(), sessionNumber);
    EXPECT_EQ(current->number(), 1);
    // The same-day save overwrites this test, not the later session's.
    const auto other = storedAction(later, 1);
    grids.CrvGrid1.setTextMatrix(2, audiogram::earcol::AcHtl, "55");
    ASSERT_TRUE(test.saveAudioSession());
    EXPECT_EQ(storedAction(later, 1).publicData, other.publicData);
}

// Each case breaks one condition for overwriting and keeps the others: the action is from today,
// it was made by this module, and its creator can be read.
struct RefusedCase {
    const char* name;
    int daysAgo;
    std::int32_t creator;
    bool creatorUnreadable;
};

class RefusedOverwrite : public SessionTest, public ::testing::WithParamInterface<std::tuple<RefusedCase, bool>> {};

// Opens a stored audiogram, changes its level and saves. The save returns true on Yes and false on
// No, and in both cases the opened action must keep its data and description.
TEST_P(RefusedOverwrite, AsksAndSavesAsNewOnlyOnYes) {
    const auto [c, yes] = GetParam();
    PublicWords words;
    words.tone(g200::ToneTHR, 0, so_ACR);
    // Levels are stored in tenths of a dB, so 300 shows as 30 in the grid.
    words.tonePoint(g200::ToneTHR, 0, 0, 1000, 300);
    storeAudiogram(200, words.w, std::nullopt, c.creator, 0, c.daysAgo);
    auto action = fetch(sessionNumber, 1);
    host::noahSession.currentAudiogramAction = action;
    ASSERT_TRUE(test.openExistingAudioSession(host::noahSession.currentAudiogramAction, false));
    EXPECT_EQ(cell(grids.CrvGrid2, kRow1000, audiogram::earcol::AcHtl), "30");
    const auto before = storedRecords();

    if (c.creatorUnreadable) server->hooks().failReadCreator = true;
    grids.CrvGrid2.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, "45");
    // The answer is queued before the save, because the question is asked and answered inside that
    // call.
    ui.messages().answers = {yes ? ui::mb::Yes : ui::mb::No};
    server->hooks().failReadCreator = c.creatorUnreadable;
    EXPECT_EQ(test.saveAudioSession(), yes);
    EXPECT_TRUE(shown(kRefused));
    server->hooks().failReadCreator = false;
    const auto after = storedRecords();
    // Yes adds one action, so 1 becomes 2; No leaves the count at 1.
    ASSERT_EQ(after.size(), before.size() + (yes ? 1 : 0));
    EXPECT_EQ(after[0].publicData, before[0].publicData);
    EXPECT_EQ(after[0].description, before[0].description);
    // The new copy, not the refused original, becomes the current action, so it is number 2.
    if (yes) {
        EXPECT_EQ(host::noahSession.currentAudiogramAction->number(), 2);
    }
}

// Three cases with two answers each give six tests.
INSTANTIATE_TEST_SUITE_P(
    Overwrite, RefusedOverwrite,
    ::testing::Combine(::testing::Values(RefusedCase{"yesterday", 1, SessionTest::kModule, false},
                                         RefusedCase{"another creator", 0, 77, false},
                                         RefusedCase{"creator unreadable", 0, SessionTest::kModule, true}),
                       ::testing::Bool()),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "another
        // creator" with Yes becomes another_creator_Yes.
        std::string n = std::get<0>(info.param).name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n + (std::get<1>(info.param) ? "_Yes" : "_No");
    });

// The first three faults are injected through the server's hooks; LevelTooLarge comes from the
// value typed into the grid.
enum class Fault { AddAction, PublicData, Description, LevelTooLarge };

class FailedSave : public SessionTest, public ::testing::WithParamInterface<std::tuple<Fault, bool>> {};

// Runs a failing save on a new test or, with overwrite set, on a test that is already stored. The
// mode, the current action, the typed level and the stored records must all be as they were before
// it.
TEST_P(FailedSave, IsReportedAndStoresNothing) {
    const auto [fault, overwrite] = GetParam();
    // A first, working save puts the session into the existing-test mode, so the failing save
    // below is an overwrite.
    if (overwrite) {
        ASSERT_TRUE(test.saveAudioSession());
        ASSERT_EQ(host::noahSession.sessionMode, kExistingTest);
    }
    // Taken after the optional first save, so the comparison covers the failing save alone.
    const auto before = storedRecords();
    const auto modeBefore = host::noahSession.sessionMode;
    const auto actionBefore = host::noahSession.currentAudiogramAction;
    ui.messages().shown.clear();
    switch (fault) {
    case Fault::AddAction: server->hooks().failAddAction = true; break;
    case Fault::PublicData: server->hooks().failWrite = noah::ActionProperty::PublicData; break;
    case Fault::Description: server->hooks().failWrite = noah::ActionProperty::Description; break;
    case Fault::LevelTooLarge: break;
    }
    // Levels are written as tenths of a dB in 16-bit words: 3300 becomes 33000, which is above the
    // limit of 32767, while 65 becomes 650 and fits.
    const std::string level = fault == Fault::LevelTooLarge ? "3300" : "65";
    grids.CrvGrid1.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, level);

    EXPECT_FALSE(test.saveAudioSession());
    EXPECT_FALSE(shown(kSaved));
    EXPECT_FALSE(shown(kUpdated));
    EXPECT_FALSE(ui.messages().shown.empty());
    EXPECT_EQ(host::noahSession.sessionMode, modeBefore);
    // Shared pointers compare by address, so this asks for the same action object, or for null
    // again when the test was new.
    EXPECT_EQ(host::noahSession.currentAudiogramAction, actionBefore);
    EXPECT_EQ(cell(grids.CrvGrid1, kRow1000, audiogram::earcol::AcHtl), level);
    // The hooks are reset here so that the retry below runs without the fault.
    server->hooks() = {};
    const auto after = storedRecords();
    ASSERT_EQ(after.size(), before.size());
    // All three properties are compared whatever the fault was, since a failure on one must not
    // leave another already changed in the file.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].publicData, before[i].publicData);
        EXPECT_EQ(after[i].privateData, before[i].privateData);
        EXPECT_EQ(after[i].description, before[i].description);
    }
    // The test is still there: the next save stores it.
    if (fault != Fault::LevelTooLarge) {
        EXPECT_TRUE(test.saveAudioSession());
        // The retry of an overwrite keeps the count, and the retry of a new test adds one.
        EXPECT_EQ(stored().size(), overwrite ? before.size() : before.size() + 1);
    }
}

// An overwrite adds nothing, so the add's fault applies to a new test only.
INSTANTIATE_TEST_SUITE_P(Faults, FailedSave,
                         ::testing::Values(std::tuple{Fault::AddAction, false}, std::tuple{Fault::PublicData, false},
                                           std::tuple{Fault::PublicData, true}, std::tuple{Fault::Description, false},
                                           std::tuple{Fault::Description, true}, std::tuple{Fault::LevelTooLarge, false},
                                           std::tuple{Fault::LevelTooLarge, true}));

// A format-100 action opens from its own data and is never written.
TEST_F(SessionTest, AFormat100ActionIsSavedAsItsFormat200Copy) {
    PublicWords words(true);
    words.tone(g100::ToneTHR, 0, so_ACL);
    words.tonePoint(g100::ToneTHR, 0, 0, 2000, 250);
    storeAudiogram(100, words.w);
    const auto original = storedAction(sessionNumber, 1);
    auto action = fetch(sessionNumber, 1);
    ASSERT_TRUE(test.openExistingAudioSession(action, true));
    // The so_ACL route leads to the left ear's grid, 2000 Hz is row 6, and the stored 250 shows as
    // 25.
    EXPECT_EQ(cell(grids.CrvGrid1, 6, audiogram::earcol::AcHtl), "25");
    EXPECT_EQ(host::noahSession.sessionMode, kExistingTest);
    EXPECT_TRUE(window.saveAsNew);
    // The action opened has format 100, but the current one already has format 200: later saves go
    // to this copy.
    EXPECT_EQ(host::noahSession.currentAudiogramAction->DataType()->Format(), 200);

    ASSERT_TRUE(test.saveAudioSession());
    // The message is the one for an update, although the file now holds two actions, because the
    // session is in existing-test mode with the copy as its current action.
    EXPECT_EQ(texts().back(), kUpdated);
    const auto all = stored();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].sessionNumber, sessionNumber);
    EXPECT_EQ(all[1].record.format, 200);
    // The copy's private record is read back at the next open only under the version written.
    EXPECT_EQ(all[1].record.privateVersion, 3);
    const auto after = storedAction(sessionNumber, 1);
    EXPECT_EQ(after.format, 100);
    // The original must keep its format and its bytes after the copy has been written.
    EXPECT_EQ(after.publicData, original.publicData);
    // A second save goes to the same copy.
    ASSERT_TRUE(test.saveAudioSession());
    EXPECT_EQ(stored().size(), 2u);
}

// Three stored actions set the scene: an unsupported format, a data type that is no audiogram, and
// the window's own saved test. Whether a failed open keeps the window's test depends on whether
// the action passed is also the current one.
TEST_F(SessionTest, OpeningWhatCannotBeReadOrConverted) {
    grids.CrvGrid2.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, "35");
    storeAudiogram(150, PublicWords().w);                                      // 1: format 150
    storeAudiogram(200, PublicWords().w, std::nullopt, kModule, 0, 0, 2);      // 2: data type code 2
    ASSERT_TRUE(test.saveAudioSession());                                      // 3: this test
    const auto before = storedRecords();

    // Another format, not the current action: the window keeps its test and its mode.
    auto other = fetch(sessionNumber, 1);
    EXPECT_FALSE(test.openExistingAudioSession(other, false));
    EXPECT_TRUE(shown(kUnreadable));
    // The 35 typed at the start is still shown, so the failed open did not clear the grid.
    EXPECT_EQ(cell(grids.CrvGrid2, kRow1000, audiogram::earcol::AcHtl), "35");
    EXPECT_EQ(host::noahSession.sessionMode, kExistingTest);
    EXPECT_EQ(host::noahSession.currentAudiogramAction->number(), 3);
    EXPECT_EQ(host::PointerDepth(), -1);

    // The same as the current action (the host's action at start-up): a new test.
    host::noahSession.currentAudiogramAction = fetch(sessionNumber, 1);
    EXPECT_FALSE(test.openExistingAudioSession(host::noahSession.currentAudiogramAction, false));
    EXPECT_EQ(host::noahSession.sessionMode, kNewTest);
    EXPECT_FALSE(host::noahSession.currentAudiogramAction);

    // Not an audiogram: the conversion message and a new test.
    ui.messages().shown.clear();
    // The data type code is what differs here, while the format is a supported 200; the message is
    // therefore about conversion and not about reading.
    auto code2 = fetch(sessionNumber, 2);
    EXPECT_FALSE(test.openExistingAudioSession(code2, false));
    EXPECT_TRUE(shown(kCannotConvert));
    EXPECT_EQ(host::noahSession.sessionMode, kNewTest);
    EXPECT_FALSE(host::noahSession.currentAudiogramAction);
    // None of the three failed opens may add or remove an action.
    EXPECT_EQ(storedRecords().size(), before.size());
}

TEST_F(SessionTest, OpeningAStoredTestRecordsItsDateWithoutTime) {
    PublicWords words;
    words.tone(g200::ToneTHR, 0, so_BCL);
    // The stored 150 at 500 Hz shows as 15 in row 2, and the so_BCL route puts it in the left
    // ear's bone conduction column.
    words.tonePoint(g200::ToneTHR, 0, 0, 500, 150);
    storeAudiogram(200, words.w, PrivateWords().w, kModule, 0, 3);
    auto action = fetch(sessionNumber, 1);
    ASSERT_TRUE(test.openExistingAudioSession(action, false));
    EXPECT_EQ(cell(grids.CrvGrid1, 2, audiogram::earcol::BcHtl), "15");
    // The serial counts days and carries the time of day as its fraction, so truncating it and
    // taking off 3 gives the stored day at midnight.
    EXPECT_EQ(test.openedActionDate, runtime::DateTime{std::trunc(runtime::today().serial) - 3});
    EXPECT_EQ(host::noahSession.currentAudiogramAction, action);
    EXPECT_EQ(host::PointerDepth(), -1);
}

// A client whose first session holds no audiogram and whose numbers differ from positions.
TEST_F(SessionTest, TheLatestAudiogramIsFoundByWhatTheWalkKept) {
    // Code 5 is not an audiogram, so sessions holding just this action must be passed over by the
    // search.
    noah::ActionRecord note;
    note.code = 5;
    note.format = 1;
    server->store().storeAction(kClient, sessionNumber, note);             // session 1: no audiogram
    const auto s2 = server->store().createSession(kClient, {});
    const auto s3 = server->store().createSession(kClient, {});
    const auto s4 = server->store().createSession(kClient, {});
    PublicWords older, newer;
    // The two levels differ so that the grid later tells which action was opened: 100 would show
    // as 10 and 600 as 60.
    older.tone(g200::ToneTHR, 0, so_ACR), older.tonePoint(g200::ToneTHR, 0, 0, 1000, 100);
    newer.tone(g200::ToneTHR, 0, so_ACR), newer.tonePoint(g200::ToneTHR, 0, 0, 1000, 600);
    storeAudiogram(200, older.w, std::nullopt, kModule, s3);
    storeAudiogram(200, PublicWords().w, std::nullopt, kModule, s3);
    storeAudiogram(200, newer.w, std::nullopt, kModule, s3);                // s3 action 3: the latest
    server->store().storeAction(kClient, s4, note);                         // the last session: no audiogram
    // Afterwards s3 is the second of three sessions. With its action 2 removed as well, its action
    // 3 sits at position 2, so a lookup that mixed up numbers and positions would miss it.
    server->removeSession(server->currentClient()->sessions()->item(2));   // s2 gone: numbers != positions
    server->removeAction(fetch(s3, 2));                                     // s3's action 2 gone
    (void)s2;

    std::shared_ptr<noah::Action> found;
    // Starts as the opposite of the expected result, so the check below proves that the call
    // assigned it.
    bool isAud100 = true;
    ASSERT_TRUE(getLatestAudiogramInAUDNoConvert(found, isAud100));
    EXPECT_FALSE(isAud100);
    EXPECT_EQ(found->number(), 3);
    EXPECT_EQ(found->session()->number(), s3);
    // The three sessions include those without audiograms, which a filter left in place would
    // hide.
    EXPECT_EQ(server->currentClient()->sessions()->count(), 3);  // the filter is empty again
    EXPECT_EQ(host::PointerDepth(), -1);

    // The latest curve is loaded into a test that still counts as new: 60 is shown, but there is
    // no current action, so the loaded action is not the one a save would overwrite.
    test.openNEWAudioSession(true);
    EXPECT_EQ(cell(grids.CrvGrid2, kRow1000, audiogram::earcol::AcHtl), "60");
    EXPECT_EQ(host::noahSession.sessionMode, kNewTest);
    EXPECT_FALSE(host::noahSession.currentAudiogramAction);
    EXPECT_EQ(server->currentClient()->sessions()->count(), 3);

    // No client: false, the arguments untouched.
    server->store().select({});
    std::shared_ptr<noah::Action> none;
    isAud100 = true;
    EXPECT_FALSE(getLatestAudiogramInAUDNoConvert(none, isAud100));
    EXPECT_FALSE(none);
    EXPECT_TRUE(isAud100);
}

// ---- Which action is the latest: the last audiogram action (code 1) of the last session that
// holds one of format 100 or 200, by position, whatever the dates, the creators and the other
// clients' tests; a latest one of another format finds nothing.

struct Kept {
    std::optional<std::int16_t> code;  // none: no data type
    std::int16_t format = 0;
    std::int32_t creator = SessionTest::kModule;
    int daysAgo = 0;
};
// A negative daysAgo gives a date in the future; the other client's tests use -1, which is
// tomorrow.
Kept aud(std::int16_t format, int daysAgo = 0, std::int32_t creator = SessionTest::kModule) {
    return {1, format, creator, daysAgo};
}
Kept typed(std::int16_t code, std::int16_t format = 1) { return {code, format}; }
const Kept kUntyped{};

// An empty inner list is a session without actions, and an empty outer list is a client without
// sessions.
struct LatestCase {
    const char* name;
    std::vector<std::vector<Kept>> sessions;  // the client's, in order; numbered from 1
    std::optional<std::string> found;         // "<session>.<action>" of the action found
    bool isAud100 = false;
};

// Lets GoogleTest print the case name when a test fails instead of the raw bytes of the struct.
void PrintTo(const LatestCase& c, std::ostream* os) { *os << c.name; }

class LatestAudiogram : public SessionTest, public ::testing::WithParamInterface<LatestCase> {
protected:
    static noah::ActionRecord record(const Kept& k, std::string description) {
        noah::ActionRecord r;
        r.code = k.code;
        r.format = k.format;
        r.creator = k.creator;
        r.date = r.secondDate = todayAsActionDate() - std::chrono::days(k.daysAgo);
        // Placeholder bytes are enough, because the search is expected to go by data type and
        // format and not to read the content.
        r.publicData = noah::ByteArray{1, 2};
        r.description = std::move(description);
        return r;
    }
};

// Stores the case's sessions, then checks the action found through its description. The
// description holds the position at which the action was stored, such as 2.2 for the second action
// of the second session.
TEST_P(LatestAudiogram, IsWhatTheWalkFindsFirst) {
    const LatestCase& c = GetParam();
    auto& store = server->store();
    // The fixture has already created one session; it has to go for the case without any.
    if (c.sessions.empty()) store.removeSession(kClient, sessionNumber);
    for (std::size_t i = 0; i < c.sessions.size(); ++i) {
        const std::int32_t s = i == 0 ? sessionNumber : store.createSession(kClient, {});
        for (std::size_t j = 0; j < c.sessions[i].size(); ++j)
            store.storeAction(kClient, s, record(c.sessions[i][j], std::to_string(i + 1) + "." + std::to_string(j + 1)));
    }
    // Another client's tests, newer than all of these and stored after them.
    store.createClient({kClient + 1, "Bo", "Ek", {}});
    // Each format gets a session of its own under the other client, so either one would show up if
    // the search crossed clients.
    for (std::int16_t format : {100, 200})
        store.storeAction(kClient + 1, store.createSession(kClient + 1, {}), record(aud(format, -1), "another client"));

    std::shared_ptr<noah::Action> found;
    // With a result expected, the flag starts as its opposite to prove it is set; without one it
    // starts as true and must stay true.
    bool isAud100 = c.found ? !c.isAud100 : true;
    const int depth = host::PointerDepth();
    ASSERT_EQ(getLatestAudiogramInAUDNoConvert(found, isAud100), c.found.has_value());
    EXPECT_EQ(host::PointerDepth(), depth);
    // All of the client's sessions must be visible again, including the empty ones, so the search
    // has to remove its filter on success and on failure.
    EXPECT_EQ(server->currentClient()->sessions()->count(), static_cast<std::int32_t>(c.sessions.size()));
    EXPECT_TRUE(ui.messages().shown.empty());
    if (!c.found) {
        EXPECT_FALSE(found);
        EXPECT_TRUE(isAud100);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->description(), *c.found);
    EXPECT_EQ(isAud100, c.isAud100);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, LatestAudiogram,
    ::testing::Values(
        LatestCase{"TheHigherPositionWinsOverANewerDate", {{aud(200)}, {aud(200, 0), aud(200, 30)}}, "2.2"},
        LatestCase{"EqualDatesGoByPosition", {{aud(200, 3), aud(100, 3)}}, "1.2", true},
        LatestCase{"ALastSessionWithoutAudiogramsPassesOn", {{aud(200), aud(200)}, {typed(5)}}, "1.2"},
        LatestCase{"OtherCodesAndUntypedActionsAfterItAreSkipped",
                   {{aud(100), typed(2, 200), typed(5), kUntyped}}, "1.1", true},
        LatestCase{"AnotherModulesAudiogramCounts", {{aud(200)}, {aud(100, 0, 3001)}}, "2.1", true},
        LatestCase{"AnotherFormatLastInItsSessionFindsNothing", {{aud(200)}, {aud(200), aud(300)}}, std::nullopt},
        LatestCase{"ASessionWithAnotherFormatOnlyIsNotListed", {{aud(200)}, {aud(300)}}, "1.1"},
        LatestCase{"EmptySessionsAfterTheLatest", {{aud(100)}, {}, {}}, "1.1", true},
        LatestCase{"NoAudiogram", {{typed(5)}, {}}, std::nullopt},
        LatestCase{"NoSession", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zam::noahdata::testing

namespace zam::noahdata::testing {
namespace {

// Refreshing must bring back entries that were not saved, and must not store anything while doing
// so. The star marks a level without response and has to survive as part of the text.
TEST_F(SessionTest, RefreshShowsTheWindowsOwnDataAgain) {
    grids.CrvGrid1.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, "*85");
    notes.notesText[1] = "left";
    // Opening the new test in the fixture may already have logged calls, so the log is emptied to
    // make front the first call of the refresh.
    window.calls.clear();
    test.refreshDisplayedAudioSession();
    EXPECT_EQ(window.calls.front(), "prepareaudiosymbols");
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "displayAudioSessionCurves"), window.calls.end());
    EXPECT_EQ(cell(grids.CrvGrid1, kRow1000, audiogram::earcol::AcHtl), "*85");
    EXPECT_EQ(notes.notesText[1], "left");
    EXPECT_TRUE(stored().empty());
}

TEST_F(SessionTest, WithoutAModuleServerANewTestIsClearedButNotShown) {
    // This clears the global reference, which the session code works through; the fixture's own
    // pointer keeps the server object alive.
    host::noahSession.noahModuleServer.reset();
    grids.CrvGrid2.setTextMatrix(kRow1000, audiogram::earcol::AcHtl, "35");
    window.calls.clear();
    // The argument asks for the latest audiogram, which cannot be looked up without a server; the
    // old entry must still be cleared and the mode set to a new test.
    test.openNEWAudioSession(true);
    EXPECT_EQ(cell(grids.CrvGrid2, kRow1000, audiogram::earcol::AcHtl), "");
    EXPECT_EQ(std::find(window.calls.begin(), window.calls.end(), "displayAudioSessionCurves"), window.calls.end());
    EXPECT_EQ(host::noahSession.sessionMode, kNewTest);
    // A save without a server is reported and stores nothing.
    EXPECT_FALSE(test.saveAudioSession());
    // Only the fixed start of the message is compared, as the error text follows it.
    EXPECT_TRUE(shown("saveNewAudioSession_ERR: "));
    EXPECT_EQ(host::PointerDepth(), -1);
}

} // namespace
} // namespace zam::noahdata::testing
