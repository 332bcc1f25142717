#pragma once
#include "runtime/error.h"

#include <cstdint>
#include <string>

// The common error report of every error trap, and the busy-pointer stack that it empties.
namespace zam::host {

// Empties the pointer stack and shows `text`, then (when `withNumber`) the error's number and
// ". ", then its description, in a message box of style `buttons` captioned with moduleTitle.
// Called inside a catch block it reports the exception being handled.
void showErrorMessage(const std::string& text, bool withNumber, int16_t buttons = 0);
void showErrorMessage(const std::string& text, bool withNumber, int16_t buttons, const runtime::ErrorInfo& error);

// Long operations push a pointer at entry and pop it at their normal exit.
void PushPointer(int16_t pointer);
void PushBusyPointer();  // the hourglass
void PushArrowPointer(); // the arrow
void PopPointer();       // restores the pointer saved last; nothing on an empty stack
void ResetPointer();     // empties the stack and shows the default pointer
int16_t PointerDepth();  // index of the top entry, -1 when empty

// Pushes the busy pointer and pops it once: at end(), or when it goes, for code paths that may
// return early. After dropped() (the stack was emptied elsewhere, as by the error report) it pops
// nothing.
class BusyPointer {
public:
    BusyPointer() { PushBusyPointer(); }
    ~BusyPointer() { end(); }
    void end() {
        if (pushed_) PopPointer();
        pushed_ = false;
    }
    void dropped() { pushed_ = false; }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool pushed_ = true;
};

} // namespace zam::host
