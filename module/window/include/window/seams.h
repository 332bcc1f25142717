#pragma once
#include "window/graphics_seam.h"
#include "window/other_windows.h"
#include "window/link_seam.h"
#include "window/listening_seam.h"
#include "window/noah_session_seam.h"

namespace zam::window {

// The main window's neighbours, wired by the app. Each must outlive the window.
struct WindowSeams {
    LinkSeam& link;
    NoahSessionSeam& noah;
    GraphicsSeam& graphics;
    ListeningSeam& listening;
    // The windows and reports the commands open, and the printer query; a window given none
    // opens nothing and finds no printer (NoOtherWindows, NoPrinters).
    OtherWindows* others = nullptr;
    PrinterQuery* printers = nullptr;
};

} // namespace zam::window
