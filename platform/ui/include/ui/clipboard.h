#pragma once
#include <memory>
#include <string>

// The clipboard's plain-text content. UI thread only.
namespace zam::ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's content; raises a run-time error when there is no clipboard.
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

Clipboard& clipboard();
std::shared_ptr<Clipboard> setClipboard(std::shared_ptr<Clipboard> board);

} // namespace zam::ui
