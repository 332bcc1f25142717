#pragma once
#include "window/noah_session_seam.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The session commands of the main window (new, new empty, open, save, save as new, refresh,
// exit) and opening a stored audiogram of the client from the picker. The picker's tree and
// the import decision are headless, over a small tree model; the dialog only forwards events.
namespace zam::window {

class SessionCommands {
public:
    // `unload` unloads the main window (the unload may refuse); `openClientAudiogram` opens
    // the picker.
    SessionCommands(NoahSessionSeam& noah, std::function<void()> unload, std::function<void()> openClientAudiogram)
        : noah_(noah), unload_(std::move(unload)), open_(std::move(openClientAudiogram)) {}

    // Ask "Do you want to save the current session? " (new test) or "... the changes to the
    // current session? " (stored test), Yes/No/Cancel: Cancel changes nothing; Yes saves, and a
    // save that did not store the test keeps it in the window; then a new test (with the
    // client's latest audiogram for createNEWSession when the setting asks for it).
    void createNEWSession();
    void createNEWEmptySession();
    // The command keys "new", "newempty", "open", "save", "saveasnew", "refresh", "exit".
    void run(const std::string& key);
    void Audio_Exit();

private:
    void startNew(bool showLatest, const char* trapText);

    NoahSessionSeam& noah_;
    std::function<void()> unload_;
    std::function<void()> open_;
};

// The picker's tree: nodes with key, text, tag, picture, parent and expanded state.
struct AudiogramTreeNode {
    std::string key;
    std::string text;
    std::optional<std::string> tag;  // none: the node has no tag
    int picture = 0;                 // 0 none; 11 marks an audiogram
    int parent = -1;                 // index of the parent node, -1 for the root
    bool expanded = false;
};

class AudiogramTree {
public:
    void clear();
    // Adds a child of `parentKey` ("" for a root); a key already present raises 35602.
    AudiogramTreeNode& add(const std::string& parentKey, const std::string& key, const std::string& text,
                           int picture = 0);
    int count() const { return static_cast<int>(nodes_.size()); }
    const AudiogramTreeNode& node(int i) const { return nodes_.at(static_cast<std::size_t>(i)); }
    const std::vector<AudiogramTreeNode>& nodes() const { return nodes_; }
    int selected = -1;  // -1: none

private:
    std::vector<AudiogramTreeNode> nodes_;
};

// Fills the tree with the current client's sessions ("SES<s>") and their audiogram actions
// ("ACT_SES<s>_<a>"), s and a the numbers of the session and the action. The session list's
// filter holds the two audiogram data types afterwards.
void FillAudiogramList(AudiogramTree& tree);
// Imports the selected audiogram after the question, through the lifecycle; true when it was
// opened (the picker then hides). The session and action are found by the numbers in the
// tags, never by position. Message boxes carry `caption`.
bool ImportSelectedAudiogram(AudiogramTree& tree, NoahSessionSeam& noah, const std::string& caption);

// What openClientAudiogram asks of the picker window; the dialog implements it, tests fake it.
class AudiogramPicker {
public:
    virtual ~AudiogramPicker() = default;
    virtual AudiogramTree& tree() = 0;
    virtual void setCaptions(const std::string& window, const std::string& headline, const std::string& button1,
                             const std::string& button2) = 0;
    virtual void setHelpNumber(int32_t number) = 0;
    // Shows the picker modally; the picker's events run inside; returns when it is hidden.
    virtual void showModal() = 0;
    virtual void hide() = 0;
    virtual void treeChanged() = 0;
    // The events, which the owner sets.
    std::function<void()> Button1Click, Button2Click, ListDblClick;
};

// The "open" command: no client gives its message; otherwise the picker (made by `makePicker`)
// is filled, shown and its events handled (each marks the audiogram modified first); the
// session list's filter is emptied after it is gone.
void openClientAudiogram(NoahSessionSeam& noah, const std::function<std::unique_ptr<AudiogramPicker>()>& makePicker,
                         const std::function<void()>& setModifiedFlag);

// The picker window SelectFromTreeView: the tree and its two buttons.
std::unique_ptr<AudiogramPicker> makeSelectFromTreeView(QWidget* over);

} // namespace zam::window
