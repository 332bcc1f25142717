#pragma once
#include <memory>
#include <string>

// Message boxes as the module shows them: a style number that combines buttons, icon and
// default button, and an answer number for the button chosen. UI thread only.
namespace zam::ui {

namespace mb {
// Buttons (style & 7)
inline constexpr int OKOnly = 0;
inline constexpr int OKCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
// Icons (style & 0x70)
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
// Default button (style & 0x300)
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
// Answers
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace mb

// The answer of the style's default button (the first unless the style names another).
int defaultAnswer(int style);

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Shows `text` with the buttons and icon of `style`, titled `caption`; returns the answer.
    virtual int show(const std::string& text, int style, const std::string& caption) = 0;
};

// The message box in use: the Qt one unless another has been installed.
MessageBox& messageBox();
// Installs `box` (nullptr goes back to the Qt one); returns the one it replaces.
std::shared_ptr<MessageBox> setMessageBox(std::shared_ptr<MessageBox> box);

// Shorthand for messageBox().show(...).
inline int msgBox(const std::string& text, int style, const std::string& caption) {
    return messageBox().show(text, style, caption);
}

} // namespace zam::ui
