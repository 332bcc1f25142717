#pragma once
#include <memory>

namespace zam::noah {
class Action;
}

// What the main window calls of the Noah session lifecycle. The app wires an adapter over the
// Noah library (app::NoahSessionAdapter); the defaults answer as a failed call.
namespace zam::window {

class frmvelaud;

class NoahSessionSeam {
public:
    virtual ~NoahSessionSeam() = default;
    // The window whose data the lifecycle reads and shows, from its construction to its
    // destruction (null then).
    virtual void attachWindow(frmvelaud*) {}
    // A new test (sessionMode 1, no action), with the client's latest audiogram when asked.
    virtual void openNEWAudioSession(bool showLatest) = 0;
    // Opens the action into the window (sessionMode 2); publicOnly for format 100, whose
    // platform copy in format 200 then becomes the current action. False when it was not
    // read or not converted.
    virtual bool openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly) = 0;
    // Saves the window's test; false when the save failed (it reports its own error).
    virtual bool saveAudioSession() = 0;
    // Ear slots 0 and 1 of the RECD and REDD values to no value: the values only (slots 2 and
    // 3 and the RECD and REDD boxes stay as they are).
    virtual void resetRECDREDDValues() = 0;
    // Saves the window's test as a new action whatever the mode; false when it was not stored.
    virtual bool saveAsNewAudioSession() { return false; }
    // Shows the window's test again after a change of symbols, colours or report settings.
    virtual void refreshDisplayedAudioSession() {}
};

} // namespace zam::window
