// The default message box, pointer and clipboard of a build without Qt: what
// the Qt ones do when no Qt application object exists.
#include "ui/qt_ui.h"

#include "runtime/error.h"

#include <cstdio>

namespace zam::ui {

int QtMessageBox::show(const std::string& text, int style, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return defaultAnswer(style);
}

void QtPointerDisplay::set(int16_t code) {
    code_ = code;
    overridden_ = false; // no override cursor without Qt
}

void QtClipboard::setText(const std::string&) {
    runtime::raise(runtime::err::InvalidProcedureCall, "No clipboard is available");
}

std::string QtClipboard::text() const { return {}; }

std::optional<ColorValue> QtColorChooser::choose(const std::string&, ColorValue) { return std::nullopt; }

bool QtWebOpener::open(const std::string&) { return false; }

} // namespace zam::ui
