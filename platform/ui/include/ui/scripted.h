#pragma once
#include "ui/clipboard.h"
#include "ui/desktop.h"
#include "ui/message_box.h"
#include "ui/pointer.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Doubles for tests: message boxes answered from a queue with their texts recorded, a pointer
// that remembers every code it was set to, a clipboard that holds its text, a colour chooser
// answered from a queue and a web opener that records the addresses.
namespace zam::ui {

class ScriptedMessageBox : public MessageBox {
public:
    struct Shown {
        std::string text;
        int style;
        std::string caption;
    };
    std::vector<Shown> shown;
    std::deque<int> answers; // taken from the front; when empty, the style's default button

    int show(const std::string& text, int style, const std::string& caption) override;
};

class ScriptedPointer : public PointerDisplay {
public:
    std::vector<int16_t> history; // every code set, in order

    int16_t current() const override { return code_; }
    void set(int16_t code) override;

private:
    int16_t code_ = pointer::Default;
};

class ScriptedClipboard : public Clipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    std::string text() const override { return text_; }

private:
    std::string text_;
};

class ScriptedColorChooser : public ColorChooser {
public:
    struct Asked {
        std::string title;
        ColorValue start;
    };
    std::vector<Asked> asked;
    std::deque<std::optional<ColorValue>> answers; // taken from the front; when empty, a cancel

    std::optional<ColorValue> choose(const std::string& title, ColorValue start) override;
};

class ScriptedWebOpener : public WebOpener {
public:
    std::vector<std::string> opened;
    bool result = true;  // what each open answers
    bool fails = false;  // raises a run-time error instead of answering
    bool open(const std::string& address) override;
};

// Installs the doubles for its lifetime and puts back what was there before.
class ScriptedUi {
public:
    ScriptedUi();
    ~ScriptedUi();
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    ScriptedMessageBox& messages() { return *messages_; }
    ScriptedPointer& pointer() { return *pointer_; }
    ScriptedClipboard& clipboard() { return *clipboard_; }
    ScriptedColorChooser& colors() { return *colors_; }
    ScriptedWebOpener& web() { return *web_; }

private:
    std::shared_ptr<ScriptedMessageBox> messages_ = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<ScriptedPointer> pointer_ = std::make_shared<ScriptedPointer>();
    std::shared_ptr<ScriptedClipboard> clipboard_ = std::make_shared<ScriptedClipboard>();
    std::shared_ptr<ScriptedColorChooser> colors_ = std::make_shared<ScriptedColorChooser>();
    std::shared_ptr<ScriptedWebOpener> web_ = std::make_shared<ScriptedWebOpener>();
    std::shared_ptr<MessageBox> oldMessages_;
    std::shared_ptr<PointerDisplay> oldPointer_;
    std::shared_ptr<Clipboard> oldClipboard_;
    std::shared_ptr<ColorChooser> oldColors_;
    std::shared_ptr<WebOpener> oldWeb_;
};

} // namespace zam::ui
