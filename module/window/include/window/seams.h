#pragma once
#include "window/graphics_seam.h"
#include "window/later_windows.h"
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
    // The windows a later round builds and the printer query; none: stand-ins that do nothing.
    LaterWindows* later = nullptr;
    PrinterQuery* printers = nullptr;
};

} // namespace zam::window
