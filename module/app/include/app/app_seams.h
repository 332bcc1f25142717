/*
 * Holds the adapters together and links those that need each other; it must outlive the seams it
 * hands out, which point into it.
 */
#pragma once
#include "app/instrument_link.h"
#include "app/graphics_adapter.h"
#include "app/noah_session.h"
#include "app/other_windows.h"
#include "app/listening_adapter.h"
#include "window/seams.h"

namespace zam::app {

// The adapters the app wires into the main window and the document.
struct AppSeams {
    AppSeams() { link.vorpPanel = &listening.vorpPanel(); }
    // A copied link would still point at the source's VORP panel.
    AppSeams(const AppSeams&) = delete;
    AppSeams& operator=(const AppSeams&) = delete;
    InstrumentLink link;
    // Stays declared before listening, whose constructor takes a reference to it.
    NoahSessionAdapter noah;
    GraphicsAdapter graphics;
    ListeningAdapter listening{noah};
    OtherWindowsAdapter others;
    SystemPrinters printers;
    window::WindowSeams seams() {
        others.noahSession = &noah;
        return {link, noah, graphics, listening, &others, &printers};
    }
};

} // namespace zam::app
