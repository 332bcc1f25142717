#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The main window's command dispatch as data: the toolbar's buttons and drop-down items, the
// dispatcher's key table and the menu tree with each item's command, and the dispatcher that
// runs them through one interface.
namespace zam::window {

enum class Command {
    New, NewEmpty, CopyRightToLeft, CopyLeftToRight, Listen, Open, Save, SaveAsNew, Target, Print,
    PrintSetup, RColors, LColors, DelRECurrent, DelREAll, DelLECurrent, DelLEAll, DelAll,
    CheckAudiometer, Check, CheckAnalyzer, LevelAnalyzer, ResetAnalyzer, Exit, Refresh, Settings,
    TalkForward, DeleteCurves, Help,
};

struct KeyEntry {
    std::string_view key;
    Command command;
};
// The dispatcher's keys, lower case, first match wins.
extern const std::array<KeyEntry, 29> kCommandKeys;
// The key lower-cased (ASCII) and compared exactly; none for a key not in the table.
std::optional<Command> commandOfKey(std::string_view key);

// The toolbar: buttons in order ("-" a separator) with their tool tips, pictures and drop-down
// items.
struct ToolbarItem {
    std::string_view key;
    std::string_view text;
};
struct ToolbarButton {
    std::string_view key; // "-": a separator
    std::string_view toolTip;
    int32_t picture; // its picture in the toolbar's image list; 0 for a separator
    std::vector<ToolbarItem> items;
};
// The talk-forward button's pictures while talk forward is off and on.
constexpr int32_t kTalkForwardOffPicture = 32;
constexpr int32_t kTalkForwardOnPicture = 33;
const std::vector<ToolbarButton>& toolbarButtons();

// What a menu item does besides a key of the dispatcher.
enum class MenuAction {
    None,        // a submenu, a separator or an item without a command
    Key,         // executeToolbarCommand with `key`
    Open, Save, CopyAll, CopySelection, View, Settings, RightColors, LeftColors, RefreshCurves,
    DelRightCurrent, DelRightAll, DelLeftCurrent, DelLeftAll, DelAllCurves, CopyLtoR, CopyRtoL,
    SendAudiogram, SendAllAudiograms, Release, CommSetup, About,
};
struct MenuEntry {
    std::string_view name;    // object name ("-" a separator); submenus hold their items
    std::string_view caption;
    std::string_view shortcut; // Qt's portable text, "" none
    std::string_view parent;   // the submenu's name, "" for the menu bar
    MenuAction action = MenuAction::None;
    std::string_view key;      // for MenuAction::Key
    bool marks = false;        // setModifiedFlag before the command
    bool ignoresErrors = false;
    bool hidden = false;
    bool submenu = false;
    int16_t index = -1;        // mnuAudiometerView's index
};
// The menu tree in order: each submenu comes before its items.
const std::vector<MenuEntry>& menuEntries();
const MenuEntry* menuEntry(std::string_view name, int16_t index = -1);
// The tab a View item selects; none for 3, 6, 9 and out of range.
std::optional<int16_t> tabOfViewItem(int16_t index);

// What the dispatcher and the menu handlers call.
class WindowCommands {
public:
    virtual ~WindowCommands() = default;
    // Session.
    virtual void createNEWSession() = 0;
    virtual void createNEWEmptySession() = 0;
    virtual void openClientAudiogram() = 0;
    virtual void saveAudioSession() = 0;
    virtual void saveAsNewAudioSession() = 0;
    virtual void Audio_Exit() = 0;
    virtual void refreshDisplayedAudioSession() = 0;
    // Entry and editing. The deletions answer true when they deleted (Yes to the question).
    virtual void copyRtoL() = 0;
    virtual void copyLtoR() = 0;
    virtual bool deleteCurrentRightEarCurve(const std::string& curveName) = 0;
    virtual bool deleteCurrentLeftEarCurve(const std::string& curveName) = 0;
    virtual bool deleteAllRightEarCurves(int32_t ear) = 0;
    virtual bool Audio_DelAll(bool silent) = 0;
    // The caption of the ear's (0 right, 1 left) curve-type box of its currentCurveType.
    virtual std::string selectedCurveCaption(int32_t ear) = 0;
    virtual void setModifiedFlag() = 0;
    virtual void displayAudioSessionCurves() = 0;
    virtual void copyAudiogramAsText() = 0;
    virtual void copySelectionToClipboard() = 0;
    // Listening.
    virtual bool listeningToAudiometer() = 0;
    virtual void setListeningState(bool start) = 0;
    // Instruments.
    virtual void checkAudiometerConnection() = 0;
    virtual void DSLCheckAnalyzer() = 0;
    virtual void levelAnalyzer() = 0;
    virtual void resetAnalyzer() = 0;
    virtual void releaseAudiometer() = 0;
    virtual void startTalkForward() = 0;
    virtual void stopTalkForward() = 0;
    virtual bool isMQ7ReadyForAudiometry() = 0;
    virtual void prepareMQ7ForAudiometry(int32_t ear) = 0;
    virtual void showCommSetupWindow() = 0;
    virtual void sendSelectedAudiogramToAnalyzer() = 0;
    virtual void sendAllAudiogramsToAnalyzer() = 0;
    // Other window commands.
    virtual void showTargetForm() = 0;
    virtual void printAudiometricReports() = 0;
    virtual void showPrintSetup() = 0;
    virtual void Audio_RColors() = 0;
    virtual void Audio_LColors() = 0;
    virtual void changeSettings() = 0;
    virtual void showContextHelp() = 0;
    virtual void showAbout() = 0;
    // Window state.
    virtual int16_t shownTab() = 0;
    virtual void selectTab(int16_t tab) = 0;
    virtual int32_t selectedEar() = 0;
    virtual int32_t currentTestEar() = 0;
    // The talk-forward button: pressed with picture 33, released with picture 32.
    virtual void showTalkForwardButton(bool pressed) = 0;
    // Lets pending window messages run once.
    virtual void doEvents() = 0;
};

// executeToolbarCommand and the menu handlers. It keeps talkForwardOn and the guard of a
// talk-forward click's message pass.
class CommandDispatcher {
public:
    explicit CommandDispatcher(WindowCommands& commands) : c_(commands) {}
    void executeToolbarCommand(std::string_view key);
    // The click handler of a menu item (mnuAudiometerView with its index); a handler without a
    // trap of its own reports an error as "<name>_Click_ERR: ".
    void menuClick(std::string_view name, int16_t index = -1);
    bool talkForwardOn = false;

private:
    void run(Command command);
    void check();
    void mq7Offer(int32_t ear);
    void talkForward();
    void menuAction(const MenuEntry& e, int16_t index);

    WindowCommands& c_;
    bool talkForwardPass_ = false;
};

} // namespace zam::window
