#pragma once
#include "ui/clipboard.h"
#include "ui/desktop.h"
#include "ui/message_box.h"
#include "ui/pointer.h"

// The Qt implementations that the module uses unless a test installs its doubles. Without a
// Qt application object the message box writes to standard error and answers with the
// default button, the pointer only keeps its code, and the clipboard raises an error.
namespace zam::ui {

class QtMessageBox : public MessageBox {
public:
    int show(const std::string& text, int style, const std::string& caption) override;
};

class QtPointerDisplay : public PointerDisplay {
public:
    int16_t current() const override { return code_; }
    void set(int16_t code) override;

private:
    int16_t code_ = pointer::Default;
    bool overridden_ = false;
};

class QtClipboard : public Clipboard {
public:
    void setText(const std::string& text) override;
    std::string text() const override;
};

// QColorDialog; without a Qt application object it answers as a cancel.
class QtColorChooser : public ColorChooser {
public:
    std::optional<ColorValue> choose(const std::string& title, ColorValue start) override;
};

// QDesktopServices::openUrl; without a Qt application object it opens nothing (false).
class QtWebOpener : public WebOpener {
public:
    bool open(const std::string& address) override;
};

} // namespace zam::ui
