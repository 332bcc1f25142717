/*
 * Holds the implementation in use for each of five interfaces, works out default answers, and
 * defines the test doubles' behaviour. Every accessor and setter goes through a slot that creates
 * the Qt implementation on first use when nothing is installed. ScriptedUi swaps its doubles into
 * all five slots and later puts the former occupants back. The slots take no lock, and a reference
 * from an accessor lasts only as long as something owns that implementation.
 */
#include "ui/qt_ui.h"
#include "ui/scripted.h"

#include "runtime/error.h"

namespace zam::ui {
namespace {

template <typename Interface, typename QtImpl>
class Slot {
public:
    Interface& get() {
        // An empty slot means the Qt implementation, so replace(nullptr) goes back to it, as a new
        // object if the former one was not kept.
        if (!current_) current_ = std::make_shared<QtImpl>();
        return *current_;
    }
    std::shared_ptr<Interface> replace(std::shared_ptr<Interface> next) {
        // The former occupant is handed to the caller, who may now be its only owner. It is null
        // when the slot was never used.
        auto old = std::move(current_);
        current_ = std::move(next);
        return old;
    }

private:
    std::shared_ptr<Interface> current_;
};

Slot<MessageBox, QtMessageBox>& messageSlot() {
    static Slot<MessageBox, QtMessageBox> slot;
    return slot;
}
Slot<PointerDisplay, QtPointerDisplay>& pointerSlot() {
    static Slot<PointerDisplay, QtPointerDisplay> slot;
    return slot;
}
Slot<Clipboard, QtClipboard>& clipboardSlot() {
    static Slot<Clipboard, QtClipboard> slot;
    return slot;
}

Slot<ColorChooser, QtColorChooser>& colorSlot() {
    static Slot<ColorChooser, QtColorChooser> slot;
    return slot;
}
Slot<WebOpener, QtWebOpener>& webSlot() {
    static Slot<WebOpener, QtWebOpener> slot;
    return slot;
}

} // namespace

int defaultAnswer(int style) {
    // One row per button set, one column per default button. Short sets repeat their last button,
    // so a third default on Yes/No gives No.
    static constexpr int buttons[6][3] = {{mb::OK, mb::OK, mb::OK},          {mb::OK, mb::Cancel, mb::Cancel},
                                          {mb::Abort, mb::Retry, mb::Ignore}, {mb::Yes, mb::No, mb::Cancel},
                                          {mb::Yes, mb::No, mb::No},          {mb::Retry, mb::Cancel, mb::Cancel}};
    const int set = style & 7;
    const int which = (style & 0x300) >> 8;
    // Style 515 is 3 + 512: row 3, column 2, hence Cancel. Sets 6 and 7 fall back to OK, and a
    // default field of 3 to the first button.
    return buttons[set < 6 ? set : 0][which < 3 ? which : 0];
}

MessageBox& messageBox() { return messageSlot().get(); }
std::shared_ptr<MessageBox> setMessageBox(std::shared_ptr<MessageBox> box) { return messageSlot().replace(std::move(box)); }
PointerDisplay& pointerDisplay() { return pointerSlot().get(); }
std::shared_ptr<PointerDisplay> setPointerDisplay(std::shared_ptr<PointerDisplay> display) {
    return pointerSlot().replace(std::move(display));
}
Clipboard& clipboard() { return clipboardSlot().get(); }
std::shared_ptr<Clipboard> setClipboard(std::shared_ptr<Clipboard> board) { return clipboardSlot().replace(std::move(board)); }

ColorChooser& colorChooser() { return colorSlot().get(); }
std::shared_ptr<ColorChooser> setColorChooser(std::shared_ptr<ColorChooser> chooser) {
    return colorSlot().replace(std::move(chooser));
}
WebOpener& webOpener() { return webSlot().get(); }
std::shared_ptr<WebOpener> setWebOpener(std::shared_ptr<WebOpener> opener) { return webSlot().replace(std::move(opener)); }

std::optional<ColorValue> ScriptedColorChooser::choose(const std::string& title, ColorValue start) {
    asked.push_back({title, start});
    if (answers.empty()) return std::nullopt;
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedWebOpener::open(const std::string& address) {
    // Recorded before the failure is raised, so a test can still see which address was tried.
    opened.push_back(address);
    if (fails) runtime::raise(runtime::err::InvalidProcedureCall, "The desktop could not be reached");
    return result;
}

int ScriptedMessageBox::show(const std::string& text, int style, const std::string& caption) {
    shown.push_back({text, style, caption});
    if (answers.empty()) return defaultAnswer(style);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPointer::set(int16_t code) {
    code_ = code;
    history.push_back(code);
}

// The doubles are declared before the old pointers, so they already exist when these initialisers
// install them.
ScriptedUi::ScriptedUi()
    : oldMessages_(setMessageBox(messages_)), oldPointer_(setPointerDisplay(pointer_)), oldClipboard_(setClipboard(clipboard_)),
      oldColors_(setColorChooser(colors_)), oldWeb_(setWebOpener(web_)) {}

// A null old pointer is fine here: it empties the slot, and the next access creates the Qt
// implementation.
ScriptedUi::~ScriptedUi() {
    setMessageBox(std::move(oldMessages_));
    setPointerDisplay(std::move(oldPointer_));
    setClipboard(std::move(oldClipboard_));
    setColorChooser(std::move(oldColors_));
    setWebOpener(std::move(oldWeb_));
}

} // namespace zam::ui
