// The dispatcher's key table, the menu table and the dispatcher's own commands.
#include "command_recorder.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/identification.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace zam::window {
namespace {

using Calls = std::vector<std::string>;

class DispatchTest : public ::testing::Test {
protected:
    // The analyzer type and the prepared mark are global and outlive a test. The MQ7 test leaves
    // the type at 35, which could bring its question into a later "check", so both start from a
    // known state here.
    void SetUp() override {
        box = std::make_shared<ui::ScriptedMessageBox>();
        old = ui::setMessageBox(box);
        link::identification.analyzerType = 0;
        host::instrumentPorts.mq7PreparedForAudiometry = false;
    }
    // Puts back the message box that SetUp replaced, so tests outside this fixture do not get the
    // scripted one.
    void TearDown() override { ui::setMessageBox(old); }
    fakes::RecordingCommands c;
    // Must stay below c: members are built in the order of declaration, and d is given c at
    // construction.
    CommandDispatcher d{c};
    std::shared_ptr<ui::ScriptedMessageBox> box;
    std::shared_ptr<ui::MessageBox> old;
};

// Runs each key through a dispatcher and recorder of its own and compares the complete call list,
// so an extra call fails as surely as an absent one. The first rows fix the matching rule: upper
// and lower case are equal, but a trailing space makes "new " an unknown key, which does nothing
// and raises no error.
TEST_F(DispatchTest, EveryKeyReachesItsOneCommand) {
    struct Case {
        const char* key;
        int16_t tab;
        bool listening;
        Calls calls;
    };
    // The tab matters for "check" alone: tab 5 leads to the analyzer check and tab 3 to the
    // audiometer check. Deletions expect the command first and the mark second, since the toolbar
    // marks the test after a Yes; the menu does it the other way round.
    const std::vector<Case> cases{
        {"new", 0, false, {"createNEWSession"}},
        {"New", 0, false, {"createNEWSession"}},
        {"NEW", 0, false, {"createNEWSession"}},
        {"new ", 0, false, {}},
        {"newempty", 0, false, {"createNEWEmptySession"}},
        {"copyrighttoleft", 0, false, {"copyRtoL"}},
        {"copylefttoright", 0, false, {"copyLtoR"}},
        {"listen", 0, false, {"setListeningState true"}},
        {"listen", 0, true, {"setListeningState false"}},
        {"Open", 0, false, {"openClientAudiogram"}},
        {"Save", 0, false, {"saveAudioSession"}},
        {"saveasnew", 0, false, {"saveAsNewAudioSession"}},
        {"target", 0, false, {"showTargetForm"}},
        {"print", 0, false, {"printAudiometricReports"}},
        {"printsetup", 0, false, {"showPrintSetup"}},
        {"RColors", 0, false, {"Audio_RColors"}},
        {"lcolors", 0, false, {"Audio_LColors"}},
        {"DelRECurrent", 0, false, {"deleteCurrentRightEarCurve Air - HTL", "setModifiedFlag"}},
        {"DelREAll", 0, false, {"deleteAllRightEarCurves 0", "setModifiedFlag"}},
        {"DelLECurrent", 0, false, {"deleteCurrentLeftEarCurve Bone - HTL", "setModifiedFlag"}},
        {"DelLEAll", 0, false, {"deleteAllRightEarCurves 1", "setModifiedFlag"}},
        {"DelAll", 0, false, {"Audio_DelAll false", "setModifiedFlag"}},
        {"deletecurves", 0, false, {"Audio_DelAll false", "setModifiedFlag"}},
        {"color", 0, false, {}},
        {"checkaudiometer", 5, false, {"checkAudiometerConnection"}},
        {"check", 5, false, {"DSLCheckAnalyzer"}},
        {"check", 3, false, {"checkAudiometerConnection"}},
        {"checkanalyzer", 0, false, {"DSLCheckAnalyzer"}},
        {"levelanalyzer", 0, false, {"levelAnalyzer"}},
        {"resetanalyzer", 0, false, {"resetAnalyzer"}},
        {"exit", 0, false, {"Audio_Exit"}},
        {"refresh", 0, false, {"refreshDisplayedAudioSession"}},
        {"settings", 0, false, {"changeSettings"}},
        {"talkforward", 0, false, {"showTalkForwardButton 33", "startTalkForward"}},
        {"help", 0, false, {"showContextHelp"}},
        {"nosuchkey", 0, false, {}},
        {"", 0, false, {}},
    };
    // Collects the distinct commands reached. "new", "New" and "NEW" count once, and unknown keys
    // add nothing, so the size can be held against the key table after the loop.
    std::set<Command> seen;
    for (const auto& k : cases) {
        fakes::RecordingCommands rc;
        rc.tab = k.tab;
        rc.listening = k.listening;
        CommandDispatcher dispatcher(rc);
        dispatcher.executeToolbarCommand(k.key);
        EXPECT_EQ(rc.calls, k.calls) << k.key;
        if (auto cmd = commandOfKey(k.key)) seen.insert(*cmd);
    }
    // A key added to the table with a command of its own makes this fail until a case is written
    // for it.
    EXPECT_EQ(seen.size(), kCommandKeys.size()) << "every key of the table is in a case";
    // With the analyzer type at 0 from SetUp, even the analyzer checks have no question to ask.
    EXPECT_TRUE(box->shown.empty());
}

// Six deletions share one recorder, and the flag is looked at once at the end. It reads modified
// instead of calls because the refused deletions are themselves recorded.
TEST_F(DispatchTest, AToolbarDeletionAnsweredNoLeavesTheMarkAlone) {
    c.deleteAnswer = false;
    for (const char* key : {"DelRECurrent", "DelREAll", "DelLECurrent", "DelLEAll", "DelAll", "deletecurves"})
        d.executeToolbarCommand(key);
    EXPECT_FALSE(c.modified);
}

// The question needs three things at once: analyzer type 35, not yet prepared, and not reported
// ready. The first case meets them all, and the other three each break one.
TEST_F(DispatchTest, Mq7OfferOnlyForAnUnpreparedMq7ThatIsNotReady) {
    struct Case {
        int16_t analyzer;
        bool prepared, ready;
        bool offered;
    };
    for (const Case k : {Case{35, false, false, true}, Case{40, false, false, false}, Case{35, true, false, false},
                         Case{35, false, true, false}}) {
        fakes::RecordingCommands rc;
        // On tab 5 the "check" key means the analyzer, which is the path that can lead to the
        // offer.
        rc.tab = 5;
        rc.ear = 0;
        rc.mq7Ready = k.ready;
        CommandDispatcher dispatcher(rc);
        link::identification.analyzerType = k.analyzer;
        host::instrumentPorts.mq7PreparedForAudiometry = k.prepared;
        // The box is shared by the four cases, so what it showed is emptied and its answer set
        // anew before each run.
        box->shown.clear();
        box->answers = {ui::mb::Yes};
        dispatcher.executeToolbarCommand("check");
        // Has to be an ASSERT: the lines below read shown[0], which exists only if the question
        // was asked.
        ASSERT_EQ(box->shown.size(), k.offered ? 1u : 0u) << k.analyzer << k.prepared << k.ready;
        if (!k.offered) continue;
        EXPECT_EQ(box->shown[0].text, "Would you like to prepare KORVA MQ7 Analyzer for audiometric measurements?");
        EXPECT_EQ(box->shown[0].caption, host::kApplicationTitle);
        // The check comes first and the preparation follows the Yes. The 0 is the ear set in rc
        // above, not the recorder's default of 1.
        EXPECT_EQ(rc.calls, (Calls{"DSLCheckAnalyzer", "prepareMQ7ForAudiometry 0"}));
    }
    // No: nothing more.
    link::identification.analyzerType = 35;
    host::instrumentPorts.mq7PreparedForAudiometry = false;
    box->answers = {ui::mb::No};
    // Uses the fixture's own recorder, still on tab 0: "checkanalyzer" goes to the analyzer
    // whatever the tab, unlike "check". After the No the list ends with the check itself.
    d.executeToolbarCommand("checkanalyzer");
    EXPECT_EQ(c.calls, (Calls{"DSLCheckAnalyzer"}));
}

// The first click changes the button and starts; the second changes the button back, lets messages
// through, then stops and releases the audiometer. The order is part of what is tested, because
// the message pass in the middle is where another click can arrive.
TEST_F(DispatchTest, TalkForwardTogglesAndTheSecondClickReleases) {
    d.executeToolbarCommand("talkforward");
    EXPECT_TRUE(d.talkForwardOn);
    d.executeToolbarCommand("talkforward");
    EXPECT_FALSE(d.talkForwardOn);
    EXPECT_EQ(c.calls, (Calls{"showTalkForwardButton 33", "startTalkForward", "showTalkForwardButton 32", "doEvents",
                              "stopTalkForward", "releaseAudiometer"}));
}

// The third click is made from inside the second one: the hook runs while the dispatcher waits in
// doEvents with the stop still to come. If it were acted on, its own calls would appear between
// "doEvents" and "stopTalkForward", or talkForwardOn would end up true.
TEST_F(DispatchTest, ATalkForwardClickDuringTheMessagePassIsIgnored) {
    d.executeToolbarCommand("talkforward");
    // Drops the entries of the starting click, so the list below holds the stopping click alone.
    c.calls.clear();
    c.onDoEvents = [&] { d.executeToolbarCommand("talkforward"); };
    d.executeToolbarCommand("talkforward");
    EXPECT_FALSE(d.talkForwardOn);
    EXPECT_EQ(c.calls, (Calls{"showTalkForwardButton 32", "doEvents", "stopTalkForward", "releaseAudiometer"}));
}

TEST_F(DispatchTest, ListenNeedsNoGuard) {
    // Its second click is how a running loop stops.
    c.listening = true;
    // The recorder's listening field does not follow setListeningState, which is why the test sets
    // it by hand to stand for a running loop.
    d.executeToolbarCommand("listen");
    EXPECT_EQ(c.calls, (Calls{"setListeningState false"}));
}

// The menu sets the modified mark before it runs a command, so the mark stands even when the user
// then refuses the deletion. Some items that do not edit curves, such as mnuaudcrvrefresh and
// mnuCTrgC, mark the test as well.
TEST_F(DispatchTest, MenuItemsMarkAndReachTheirCommands) {
    struct Case {
        const char* item;
        Calls calls;
    };
    const std::vector<Case> cases{
        {"mnuaudnew", {"createNEWSession"}},
        {"mnuaudnewEmpty", {"createNEWEmptySession"}},
        {"mnuOpen", {"openClientAudiogram"}},
        {"mnuaudsave", {"saveAudioSession"}},
        {"mnuSaveAsNew", {"saveAsNewAudioSession"}},
        {"mnuPrint", {"printAudiometricReports"}},
        {"mnuPrintSetup", {"showPrintSetup"}},
        {"Mnuaudexit", {"Audio_Exit"}},
        {"mnuCopyClipboard", {"copyAudiogramAsText"}},
        {"mnuCopyClipboardSelection", {"copySelectionToClipboard"}},
        {"mnuPasteClipboard", {}},
        {"mnuSettings", {"changeSettings"}},
        {"REColors", {"Audio_RColors"}},
        {"LEColors", {"Audio_LColors"}},
        {"mnuaudcrvrefresh", {"setModifiedFlag", "displayAudioSessionCurves"}},
        {"mnuCrvDelR", {"setModifiedFlag", "deleteCurrentRightEarCurve Air - HTL"}},
        {"mnuCrvDelAllR", {"setModifiedFlag", "deleteAllRightEarCurves 0"}},
        {"mnuaudcrvsrdelL", {"setModifiedFlag", "deleteCurrentLeftEarCurve Bone - HTL"}},
        {"mnuDelCrvAllL", {"setModifiedFlag", "deleteAllRightEarCurves 1"}},
        {"mnuDelCrvAll", {"setModifiedFlag", "Audio_DelAll false"}},
        {"mnuCopyLtoR", {"setModifiedFlag", "copyLtoR"}},
        {"mnuCopyRtoL", {"setModifiedFlag", "copyRtoL"}},
        {"mnuCTrgC", {"setModifiedFlag", "showTargetForm"}},
        {"mnuSendAudiogram", {"sendSelectedAudiogramToAnalyzer"}},
        {"mnuSendAllAudiograms", {"sendAllAudiogramsToAnalyzer"}},
        {"mnuDeleteCurrentPoint", {}}, // the entry runs the graph menu's items
        {"mnuReleaseAudiometer", {"releaseAudiometer"}},
        {"mnuCheckAnalyzer", {"DSLCheckAnalyzer"}},
        {"mnuLevelAnalyzer", {"levelAnalyzer"}},
        {"mnuResetAnalyzer", {"resetAnalyzer"}},
        {"mnuCheck", {"checkAudiometerConnection"}},
        {"mnuComSetup", {"showCommSetupWindow"}},
        {"mnuHelp", {"showContextHelp"}},
        {"mnuAboutZAM", {"showAbout"}},
    };
    for (const auto& k : cases) {
        fakes::RecordingCommands rc;
        rc.deleteAnswer = false; // a No keeps the menu's mark
        CommandDispatcher dispatcher(rc);
        dispatcher.menuClick(k.item);
        EXPECT_EQ(rc.calls, k.calls) << k.item;
    }
}

TEST_F(DispatchTest, ViewItemsSelectTheirTabsAndTheSeparatorsNothing) {
    // Ten indexes give seven calls; the other three are separators. Position and tab number
    // differ: index 1 selects tab 6, not tab 1.
    for (int16_t i = 0; i < 10; ++i) d.menuClick("mnuAudiometerView", i);
    EXPECT_EQ(c.calls, (Calls{"selectTab 0", "selectTab 6", "selectTab 5", "selectTab 1", "selectTab 2", "selectTab 3",
                              "selectTab 4"}));
}

TEST_F(DispatchTest, MenuErrorsAreReportedOrIgnoredAsTheItemSays) {
    host::ResetPointer();
    c.failAt = "saveAudioSession";
    d.menuClick("mnuaudsave");
    ASSERT_EQ(box->shown.size(), 1u);
    // rfind with position 0 tests for a prefix: it returns 0 only if the text starts with the
    // item's name. The rest of the message is left open.
    EXPECT_EQ(box->shown[0].text.rfind("mnuaudsave_Click_ERR: ", 0), 0u) << box->shown[0].text;
    c.failAt = "printAudiometricReports";
    // This failure is swallowed. It shows in the count below: three items fail, but two messages
    // appear.
    d.menuClick("mnuPrint");
    c.failAt = "selectTab 6";
    // Index 1 is the view item that selects tab 6, the call failAt names.
    d.menuClick("mnuAudiometerView", 1);
    ASSERT_EQ(box->shown.size(), 2u);
    EXPECT_EQ(box->shown[1].text.rfind("mnuAudiometerView_err:", 0), 0u) << box->shown[1].text;
}

TEST(ToolbarTable, DropDownsCarryTheirItemsAndTalkForwardIsFollowedByASeparator) {
    const auto& b = toolbarButtons();
    // Gives the position of a key, or b.size() when the table has no such key.
    auto find = [&](std::string_view key) {
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i].key == key) return i;
        return b.size();
    };
    EXPECT_EQ(b[find("color")].items.size(), 2u);
    EXPECT_EQ(b[find("deletecurves")].items.size(), 5u);
    EXPECT_EQ(b[find("check")].items.size(), 2u);
    const size_t tf = find("talkforward");
    // Covers two cases before the next line reads b[tf + 1]: talkforward not found, where tf is
    // b.size(), and talkforward as the last button with nothing after it.
    ASSERT_LT(tf + 1, b.size());
    EXPECT_EQ(b[tf + 1].key, "-");
    for (const auto& button : b) {
        if (button.key == "-") continue;
        // "color" is the one button without a command of its own; it just opens its drop-down,
        // whose items must all have commands.
        EXPECT_TRUE(commandOfKey(button.key) || button.key == "color") << button.key;
        for (const auto& item : button.items) EXPECT_TRUE(commandOfKey(item.key)) << item.key;
    }
}

} // namespace
} // namespace zam::window
