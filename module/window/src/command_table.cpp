/*
 * Turns toolbar keys and menu item names into calls on the window's command object. A toolbar key
 * is looked up in the key table and run as a command; a menu name is looked up in the menu table
 * and run by its action, and actions of the Key kind join the toolbar path from there. The two
 * paths differ in two ways: the menu catches errors and sets the modified flag before acting,
 * while the toolbar path lets most errors out and marks deletions only when something was deleted.
 * The menu and button tables are built on first use and stay unchanged afterwards.
 */
#include "window/command_table.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/identification.h"
#include "ui/message_box.h"

namespace zam::window {

// Keys are stored in lower case because commandOfKey lowers only the key it is given; an entry
// with a capital would never match. The array size is part of the type and has to grow with a new
// entry.
const std::array<KeyEntry, 29> kCommandKeys{{
    {"new", Command::New},
    {"newempty", Command::NewEmpty},
    {"copyrighttoleft", Command::CopyRightToLeft},
    {"copylefttoright", Command::CopyLeftToRight},
    {"listen", Command::Listen},
    {"open", Command::Open},
    {"save", Command::Save},
    {"saveasnew", Command::SaveAsNew},
    {"target", Command::Target},
    {"print", Command::Print},
    {"printsetup", Command::PrintSetup},
    {"rcolors", Command::RColors},
    {"lcolors", Command::LColors},
    {"delrecurrent", Command::DelRECurrent},
    {"delreall", Command::DelREAll},
    {"dellecurrent", Command::DelLECurrent},
    {"delleall", Command::DelLEAll},
    {"delall", Command::DelAll},
    {"checkaudiometer", Command::CheckAudiometer},
    {"check", Command::Check},
    {"checkanalyzer", Command::CheckAnalyzer},
    {"levelanalyzer", Command::LevelAnalyzer},
    {"resetanalyzer", Command::ResetAnalyzer},
    {"exit", Command::Exit},
    {"refresh", Command::Refresh},
    {"settings", Command::Settings},
    {"talkforward", Command::TalkForward},
    {"deletecurves", Command::DeleteCurves},
    {"help", Command::Help},
}};

// Finds a command whatever the case of the key, so "RColors" from the toolbar matches "rcolors".
// Only A to Z are lowered, independent of the locale. Unknown keys, such as the separators' "-",
// give no value.
std::optional<Command> commandOfKey(std::string_view key) {
    std::string lower(key);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    for (const auto& e : kCommandKeys)
        if (e.key == lower) return e.command;
    return std::nullopt;
}

// The pictures are the indexes of the toolbar's image list; 24 is the listen button's idle
// picture and 32 talk forward's released one, as the listening and talk-forward code expect.
const std::vector<ToolbarButton>& toolbarButtons() {
    // The key "color" is in no command entry, so only its two drop-down items lead to a command.
    // "deletecurves" and "check" are commands themselves besides having drop-down items: the first
    // deletes all curves, the second picks the check by the shown tab.
    static const std::vector<ToolbarButton> buttons{
        {"color", "Set and change curve colors", 1,
         {{"RColors", "Set Right Ear Curve Colors"}, {"LColors", "Set Left Ear Curves Colors"}}},
        {"-", "", 0, {}},
        {"New", "New test", 2, {}},
        {"Open", "Open Audiometric Test", 3, {}},
        {"Save", "Save", 4, {}},
        {"-", "", 0, {}},
        {"print", "Print", 5, {}},
        {"-", "", 0, {}},
        {"deletecurves", "Delete curve data", 6,
         {{"DelRECurrent", "Delete current right ear curve"},
          {"DelREAll", "Delete all right ear curves"},
          {"DelLECurrent", "Delete current left ear curve"},
          {"DelLEAll", "Delete all left ear curves"},
          {"DelAll", "Delete all curves"}}},
        {"refresh", "Refresh graphics", 7, {}},
        {"-", "", 0, {}},
        {"check", "Check connection", 8,
         {{"checkaudiometer", "Audiometer Connection"}, {"checkanalyzer", "Analyzer Connection"}}},
        {"settings", "Change default settings", 9, {}},
        {"-", "", 0, {}},
        {"target", "Create target", 10, {}},
        {"-", "", 0, {}},
        {"copyrighttoleft", "Copy right ear data to the left ear", 11, {}},
        {"copylefttoright", "Copy left ear data to the right ear", 12, {}},
        {"-", "", 0, {}},
        {"help", "Help", 13, {}},
        {"-", "", 0, {}},
        {"listen", "Listen to the audiometer", 24, {}},
        {"talkforward", "Talk forward", kTalkForwardOffPicture, {}},
        {"-", "", 0, {}},
    };
    return buttons;
}

namespace {

using A = MenuAction;

// Lists the menus from top to bottom. A submenu is pushed before any entry that names it as its
// parent; keep that order, so that a single pass over the list finds each parent before its
// children.
std::vector<MenuEntry> buildMenuEntries() {
    std::vector<MenuEntry> m;
    auto sub = [&](std::string_view name, std::string_view caption, std::string_view parent, bool hidden = false) {
        MenuEntry e;
        e.name = name;
        e.caption = caption;
        e.parent = parent;
        e.submenu = true;
        e.hidden = hidden;
        m.push_back(e);
    };
    // All separators carry the name "-", so a lookup by name cannot tell one from another.
    auto sep = [&](std::string_view parent) {
        MenuEntry e;
        e.name = "-";
        e.parent = parent;
        m.push_back(e);
    };
    // The last three flags go by position: a call ending in "", false, true has no key, does not
    // mark the audiogram and swallows errors. A fourth value would hide the item.
    auto item = [&](std::string_view name, std::string_view caption, std::string_view shortcut,
                    std::string_view parent, MenuAction action, std::string_view key = "", bool marks = false,
                    bool ignores = false, bool hidden = false) {
        // The index keeps the default of MenuEntry, and menuClick looks such items up with -1; the
        // two have to agree or no plain item would be found.
        MenuEntry e;
        e.name = name;
        e.caption = caption;
        e.shortcut = shortcut;
        e.parent = parent;
        e.action = action;
        e.key = key;
        e.marks = marks;
        e.ignoresErrors = ignores;
        e.hidden = hidden;
        m.push_back(e);
    };
    sub("mnuAudFile", "&File", "");
    item("mnuaudnew", "New", "Ctrl+N", "mnuAudFile", A::Key, "new");
    item("mnuaudnewEmpty", "New (Empty)", "", "mnuAudFile", A::Key, "newempty");
    item("mnuOpen", "Open", "Ctrl+O", "mnuAudFile", A::Open, "", false, true);
    sep("mnuAudFile");
    item("mnuaudsave", "Save", "Ctrl+S", "mnuAudFile", A::Save);
    item("mnuSaveAsNew", "Save As New", "F7", "mnuAudFile", A::Key, "saveasnew");
    sep("mnuAudFile");
    item("mnuPrint", "Print", "Ctrl+P", "mnuAudFile", A::Key, "print", false, true);
    item("mnuPrintSetup", "Print Setup", "", "mnuAudFile", A::Key, "printsetup", false, true);
    sep("mnuAudFile");
    item("Mnuaudexit", "Exit", "Ctrl+E", "mnuAudFile", A::Key, "exit");

    sub("mnuEdit", "Edit", "");
    item("mnuCopyClipboard", "Copy all", "Ctrl+C", "mnuEdit", A::CopyAll);
    item("mnuCopyClipboardSelection", "Copy selection", "", "mnuEdit", A::CopySelection);
    item("mnuPasteClipboard", "Paste", "Ctrl+V", "mnuEdit", A::None, "", false, false, true);

    sub("mnuView", "&View", "");
    // Ten items share one name and differ only by index, which is why a lookup needs both. Their
    // captions stay empty here and are set by prepareWindowCaptions.
    for (int16_t i = 0; i < 10; ++i) {
        MenuEntry e;
        e.name = "mnuAudiometerView";
        e.parent = "mnuView";
        // Items 3 and 6 are the ones without a text in the caption table, and they do nothing when
        // clicked. Item 9 is hidden and has no tab either.
        e.action = i == 3 || i == 6 ? A::None : A::View;
        e.index = i;
        e.hidden = i == 9;
        m.push_back(e);
    }

    sub("mnuTools", "T&ools", "");
    item("mnuSettings", "Settings", "", "mnuTools", A::Settings);
    sub("mnuColor", "Curve Colors", "mnuTools");
    item("REColors", "Right Ear", "", "mnuColor", A::RightColors);
    item("LEColors", "Left Ear", "", "mnuColor", A::LeftColors);
    sep("mnuTools");
    item("mnuaudcrvrefresh", "Refresh", "Ctrl+R", "mnuTools", A::RefreshCurves, "", true);
    sub("mnuaudcrv", "Delete", "mnuTools");
    item("mnuCrvDelR", "Current right ear curve", "", "mnuaudcrv", A::DelRightCurrent, "", true);
    item("mnuCrvDelAllR", "All right ear curves", "", "mnuaudcrv", A::DelRightAll, "", true);
    sep("mnuaudcrv");
    item("mnuaudcrvsrdelL", "Current left ear curve", "", "mnuaudcrv", A::DelLeftCurrent, "", true);
    item("mnuDelCrvAllL", "All left ear curves", "", "mnuaudcrv", A::DelLeftAll, "", true);
    sep("mnuaudcrv");
    item("mnuDelCrvAll", "All curves", "", "mnuaudcrv", A::DelAllCurves, "", true);
    // The captions of this item and the next are empty because prepareWindowCaptions sets them,
    // with the arrow sign between the ears.
    item("mnuCopyLtoR", "", "", "mnuTools", A::CopyLtoR, "", true);
    item("mnuCopyRtoL", "", "", "mnuTools", A::CopyRtoL, "", true);
    sep("mnuTools");
    // Marks the audiogram although it runs through a key: menuAction sets the flag first and then
    // hands "target" to the toolbar path, which does not mark this command itself.
    item("mnuCTrgC", "Create Target Curve", "", "mnuTools", A::Key, "target", true);
    sub("mnuSendCurves", "Send Curves", "mnuTools");
    item("mnuSendAudiogram", "Send Audiogram To Analyzer", "", "mnuSendCurves", A::SendAudiogram);
    item("mnuSendAllAudiograms", "Send All Audiograms To Analyzer", "", "mnuSendCurves", A::SendAllAudiograms);
    // The graph menu's items are the entry's: EntryViews::connectGraphPopupItems runs them.
    sub("mnuRightClickOnGraph", "Right Click On Graph", "mnuTools", true);
    item("mnuInsertUnmasked", "Insert Unmasked", "", "mnuRightClickOnGraph", A::None);
    item("mnuInsertNoResponse", "Insert No Response", "", "mnuRightClickOnGraph", A::None);
    item("mnuInsertMasked", "Insert Masked", "", "mnuRightClickOnGraph", A::None);
    item("mnuInsertMaskedNoResponse", "Insert Masked No Response", "", "mnuRightClickOnGraph", A::None);
    sep("mnuRightClickOnGraph");
    item("mnuDeleteCurrentPoint", "Delete Point", "", "mnuRightClickOnGraph", A::None);
    item("mnuDeleteCurrentCurve", "Delete Curve", "", "mnuRightClickOnGraph", A::None);
    item("mnuDeleteAllCurves", "Delete All Curves", "", "mnuRightClickOnGraph", A::None);
    sep("mnuTools");
    item("mnuReleaseAudiometer", "Release Computer Control", "", "mnuTools", A::Release);
    sep("mnuTools");
    item("mnuCheckAnalyzer", "Check Analyzer Connection", "", "mnuTools", A::Key, "checkanalyzer");
    sub("mnuAnalyzerTools", "Analyzer Tools", "mnuTools", true);
    item("mnuLevelAnalyzer", "Level", "", "mnuAnalyzerTools", A::Key, "levelanalyzer", false, true);
    item("mnuResetAnalyzer", "Reset", "", "mnuAnalyzerTools", A::Key, "resetanalyzer", false, true);
    item("mnuCheck", "Check Audiometer Connection", "Ctrl+M", "mnuTools", A::Key, "check");
    item("mnuComSetup", "KORVA Communication Setup", "Ctrl+L", "mnuTools", A::CommSetup, "", false, true);

    sub("mnuHelpTool", "Help", "");
    item("mnuHelp", "Help", "F1", "mnuHelpTool", A::Key, "help");
    sep("mnuHelpTool");
    item("mnuAboutZAM", "About KORVA Audiometer Module", "", "mnuHelpTool", A::About);
    return m;
}

} // namespace

const std::vector<MenuEntry>& menuEntries() {
    // Built once and never changed afterwards, so the pointers that menuEntry gives out stay valid
    // until the program ends.
    static const std::vector<MenuEntry> entries = buildMenuEntries();
    return entries;
}

// The name has to match exactly, capitals included, unlike a toolbar key: "Mnuaudexit" is found,
// "mnuaudexit" is not. Gives null when no entry has both the name and the index.
const MenuEntry* menuEntry(std::string_view name, int16_t index) {
    for (const auto& e : menuEntries())
        if (e.name == name && e.index == index) return &e;
    return nullptr;
}

// Translates a View menu index into a tab index: item 1 gives tab 6, item 2 tab 5 and item 7 tab
// 3. Items 3, 6 and 9 have no tab. The range is tested before the table is read, so a stray index
// gives no value instead of reading outside it.
std::optional<int16_t> tabOfViewItem(int16_t index) {
    static constexpr int16_t tabs[10] = {0, 6, 5, -1, 1, 2, -1, 3, 4, -1};
    if (index < 0 || index > 9 || tabs[index] < 0) return std::nullopt;
    return tabs[index];
}

// A key without a command is dropped silently. Errors of the command pass through to the caller,
// which for menu items is the catch in menuClick.
void CommandDispatcher::executeToolbarCommand(std::string_view key) {
    if (const auto command = commandOfKey(key)) run(*command);
}

void CommandDispatcher::run(Command command) {
    switch (command) {
    case Command::New:
    case Command::NewEmpty:
        try {
            // Only the two New commands report their own failure here, so menuClick does not show
            // a second message for them.
            command == Command::New ? c_.createNEWSession() : c_.createNEWEmptySession();
        } catch (...) {
            host::showErrorMessage("Audio_New_Error: ", true, 0);
        }
        break;
    case Command::CopyRightToLeft: c_.copyRtoL(); break;
    case Command::CopyLeftToRight: c_.copyLtoR(); break;
    // One command both starts and stops listening: it asks for the opposite of the present state.
    case Command::Listen: c_.setListeningState(!c_.listeningToAudiometer()); break;
    case Command::Open: c_.openClientAudiogram(); break;
    case Command::Save: c_.saveAudioSession(); break;
    case Command::SaveAsNew: c_.saveAsNewAudioSession(); break;
    case Command::Target: c_.showTargetForm(); break;
    case Command::Print: c_.printAudiometricReports(); break;
    case Command::PrintSetup: c_.showPrintSetup(); break;
    case Command::RColors: c_.Audio_RColors(); break;
    case Command::LColors: c_.Audio_LColors(); break;
    // A deletion changes the audiogram: it marks it, or closing would not ask to save.
    case Command::DelRECurrent:
        if (c_.deleteCurrentRightEarCurve(c_.selectedCurveCaption(0))) c_.setModifiedFlag();
        break;
    case Command::DelREAll:
        if (c_.deleteAllRightEarCurves(0)) c_.setModifiedFlag();
        break;
    case Command::DelLECurrent:
        if (c_.deleteCurrentLeftEarCurve(c_.selectedCurveCaption(1))) c_.setModifiedFlag();
        break;
    case Command::DelLEAll:
        // The argument chooses the ear, whatever the name says: 0 is passed for the right ear and
        // 1 for the left, as with selectedCurveCaption.
        if (c_.deleteAllRightEarCurves(1)) c_.setModifiedFlag();
        break;
    case Command::DelAll:
    case Command::DeleteCurves:
        // The delete button itself and its "all curves" item do the same thing. The flag is set
        // only when the call reports true.
        if (c_.Audio_DelAll(false)) c_.setModifiedFlag();
        break;
    case Command::CheckAudiometer: c_.checkAudiometerConnection(); break;
    case Command::Check: check(); break;
    case Command::CheckAnalyzer:
        // The connection check goes first because the offer depends on which analyzer type has
        // been identified.
        c_.DSLCheckAnalyzer();
        mq7Offer(c_.selectedEar());
        break;
    case Command::LevelAnalyzer: c_.levelAnalyzer(); break;
    case Command::ResetAnalyzer: c_.resetAnalyzer(); break;
    case Command::Exit: c_.Audio_Exit(); break;
    case Command::Refresh: c_.refreshDisplayedAudioSession(); break;
    case Command::Settings: c_.changeSettings(); break;
    case Command::TalkForward: talkForward(); break;
    case Command::Help: c_.showContextHelp(); break;
    }
}

void CommandDispatcher::check() {
    // Tab 5 is the MQ7 page. There the analyzer is checked and the offer is for the ear under
    // test, while the CheckAnalyzer command offers it for the selected ear. Every other tab checks
    // the audiometer.
    if (c_.shownTab() == 5) {
        c_.DSLCheckAnalyzer();
        mq7Offer(c_.currentTestEar());
    } else {
        c_.checkAudiometerConnection();
    }
}

// Offers to prepare the analyzer only when it is an MQ7, has not been noted as prepared and does
// not report itself ready; the first two tests need no call to the command object. A "No" is not
// remembered here, so the next check asks again.
void CommandDispatcher::mq7Offer(int32_t ear) {
    if (link::identification.analyzerType != link::machine::MQ7) return;
    if (host::instrumentPorts.mq7PreparedForAudiometry) return;
    if (c_.isMQ7ReadyForAudiometry()) return;
    const int answer = ui::msgBox("Would you like to prepare KORVA MQ7 Analyzer for audiometric measurements?",
                                  ui::mb::YesNo, host::kApplicationTitle);
    if (answer == ui::mb::Yes) c_.prepareMQ7ForAudiometry(ear);
}

// Switches talk forward on or off with each click. Switching on shows the pressed button and then
// starts; switching off shows the released button, lets waiting events run, and only then stops
// talk forward and releases the audiometer.
void CommandDispatcher::talkForward() {
    // A click that arrives during the previous click's message pass would turn talk forward
    // on in the window while that click releases the audiometer.
    if (talkForwardPass_) return;
    if (!talkForwardOn) {
        talkForwardOn = true;
        c_.showTalkForwardButton(true);
        c_.startTalkForward();
        return;
    }
    talkForwardOn = false;
    c_.showTalkForwardButton(false);
    // Raised just around doEvents, the one place where another click can come in before this one
    // has finished; that click returns at the test on top.
    talkForwardPass_ = true;
    try {
        c_.doEvents();
    } catch (...) {
        // Lowered before the error goes on, as a flag left up would make every later click return
        // at once.
        talkForwardPass_ = false;
        throw;
    }
    talkForwardPass_ = false;
    c_.stopTalkForward();
    c_.releaseAudiometer();
}

void CommandDispatcher::menuClick(std::string_view name, int16_t index) {
    // Only the View items use the index. For the others it is replaced by -1, so whatever index
    // the caller passes cannot make the lookup fail.
    const MenuEntry* e = menuEntry(name, name == "mnuAudiometerView" ? index : int16_t(-1));
    if (!e) return;
    // View items are handled here and never reach menuAction, since they have their own error
    // text. Items 3 and 6 share the name but carry the action None, so they go on below and do
    // nothing.
    if (e->action == MenuAction::View) {
        try {
            if (const auto tab = tabOfViewItem(index)) c_.selectTab(*tab);
        } catch (...) {
            host::showErrorMessage("mnuAudiometerView_err:", false, 0);
        }
        return;
    }
    try {
        menuAction(*e, index);
    } catch (...) {
        // Entries such as Open and Print fail without a message. The others build the message from
        // the item name, for example "mnuaudsave_Click_ERR: ".
        if (e->ignoresErrors) return;
        host::showErrorMessage(std::string(name) + "_Click_ERR: ", false, 0);
    }
}

void CommandDispatcher::menuAction(const MenuEntry& e, int16_t) {
    // Marked before the action runs, so a deletion from the menu counts as a change even if it
    // throws or finds nothing to delete. That is why the delete cases below ignore the results
    // which run() tests.
    if (e.marks) c_.setModifiedFlag();
    switch (e.action) {
    case A::None:
    case A::View: break;
    // For example, mnuaudnew carries the key "new", which becomes Command::New. What a key does is
    // therefore changed in run(), for menu and toolbar together.
    case A::Key: executeToolbarCommand(e.key); break;
    case A::Open: c_.openClientAudiogram(); break;
    case A::Save: c_.saveAudioSession(); break;
    case A::CopyAll: c_.copyAudiogramAsText(); break;
    case A::CopySelection: c_.copySelectionToClipboard(); break;
    case A::Settings: c_.changeSettings(); break;
    case A::RightColors: c_.Audio_RColors(); break;
    case A::LeftColors: c_.Audio_LColors(); break;
    case A::RefreshCurves: c_.displayAudioSessionCurves(); break;
    case A::DelRightCurrent: c_.deleteCurrentRightEarCurve(c_.selectedCurveCaption(0)); break;
    case A::DelRightAll: c_.deleteAllRightEarCurves(0); break;
    case A::DelLeftCurrent: c_.deleteCurrentLeftEarCurve(c_.selectedCurveCaption(1)); break;
    case A::DelLeftAll: c_.deleteAllRightEarCurves(1); break;
    case A::DelAllCurves: c_.Audio_DelAll(false); break;
    case A::CopyLtoR: c_.copyLtoR(); break;
    case A::CopyRtoL: c_.copyRtoL(); break;
    case A::SendAudiogram: c_.sendSelectedAudiogramToAnalyzer(); break;
    case A::SendAllAudiograms: c_.sendAllAudiogramsToAnalyzer(); break;
    case A::Release: c_.releaseAudiometer(); break;
    case A::CommSetup: c_.showCommSetupWindow(); break;
    case A::About: c_.showAbout(); break;
    }
}

} // namespace zam::window
