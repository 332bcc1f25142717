// Before any Qt header: the data objects' change signal is called emit, which Qt defines away.
#include "noahdata/test_session.h"
#include "app/noah_session.h"

#include "window/frmvelaud.h"
#include "window/session_procedures.h"

namespace zam::app {

NoahSessionAdapter::NoahSessionAdapter() = default;
// Defined here, where TestSession is a complete type, as deleting the owned session requires.
NoahSessionAdapter::~NoahSessionAdapter() = default;

// The open, save, refresh and reset calls below get the session here, so one whose window is gone
// is dropped before it can be used.
noahdata::TestSession* NoahSessionAdapter::session() {
    if (!window_) session_.reset();
    return session_.get();
}

// The old session goes before the window changes. The new one is built on the window's procedures
// and their data, so it must not outlast that window.
void NoahSessionAdapter::attachWindow(window::frmvelaud* window) {
    session_.reset();
    window_ = window;
    if (!window) return;
    auto& procedures = window->sessionProcedures();
    session_ = std::make_unique<noahdata::TestSession>(procedures.data(), procedures, panel_);
}

void NoahSessionAdapter::openNEWAudioSession(bool showLatest) {
    if (auto* s = session()) s->openNEWAudioSession(showLatest);
}

// False means either that no session exists or that opening failed; the caller cannot tell which.
bool NoahSessionAdapter::openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly) {
    auto* s = session();
    return s && s->openExistingAudioSession(action, publicOnly);
}

bool NoahSessionAdapter::saveAudioSession() {
    auto* s = session();
    return s && s->saveAudioSession();
}
bool NoahSessionAdapter::saveAsNewAudioSession() {
    auto* s = session();
    return s && s->saveAsNewAudioSession();
}

void NoahSessionAdapter::refreshDisplayedAudioSession() {
    if (auto* s = session()) s->refreshDisplayedAudioSession();
}

void NoahSessionAdapter::resetRECDREDDValues() {
    if (auto* s = session()) s->resetRECDREDDValues();
}

} // namespace zam::app
