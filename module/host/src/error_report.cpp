/*
 * Shows error boxes and keeps a stack of mouse pointers. PushPointer saves the current pointer
 * before setting a new one and PopPointer puts it back. An error message first calls ResetPointer,
 * which empties the stack, so pushes still open at that moment have nothing left to restore.
 */
#include "host/error_report.h"

#include "host/paths.h"
#include "ui/message_box.h"
#include "ui/pointer.h"

#include <vector>

namespace zam::host {
namespace {

// The pointers to restore, the last one on top.
std::vector<int16_t> pointerStack;

} // namespace

void showErrorMessage(const std::string& text, bool withNumber, int16_t buttons) {
    showErrorMessage(text, withNumber, buttons, runtime::currentError());
}

void showErrorMessage(const std::string& text, bool withNumber, int16_t buttons, const runtime::ErrorInfo& error) {
    ResetPointer();
    std::string message = text;
    if (withNumber) message += std::to_string(error.number) + ". ";
    message += error.description;
    ui::msgBox(message, buttons, moduleTitle);
}

void PushPointer(int16_t pointer) {
    pointerStack.push_back(ui::pointerDisplay().current());
    ui::pointerDisplay().set(pointer);
}

void PushBusyPointer() { PushPointer(ui::pointer::Hourglass); }
void PushArrowPointer() { PushPointer(ui::pointer::Arrow); }

void PopPointer() {
    // A pop after ResetPointer finds the stack empty and leaves the default pointer in place.
    if (pointerStack.empty()) return;
    const int16_t saved = pointerStack.back();
    pointerStack.pop_back();
    // Once the last pointer is taken, the vector's memory is given up too.
    if (pointerStack.empty()) pointerStack.shrink_to_fit();
    ui::pointerDisplay().set(saved);
}

void ResetPointer() {
    pointerStack.clear();
    pointerStack.shrink_to_fit();
    ui::pointerDisplay().set(ui::pointer::Default);
}

int16_t PointerDepth() { return static_cast<int16_t>(static_cast<int>(pointerStack.size()) - 1); }

} // namespace zam::host
