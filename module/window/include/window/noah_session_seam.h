#pragma once
#include <memory>

namespace zam::noah {
class Action;
}

// What the main window calls of the Noah session lifecycle. The app wires an adapter over the
// Noah library; until it exists, an answer as of a failed call.
namespace zam::window {

class NoahSessionSeam {
public:
    virtual ~NoahSessionSeam() = default;
    // A new test (sessionMode 1, no action), with the client's latest audiogram when asked.
    virtual void openNEWAudioSession(bool showLatest) = 0;
    // Opens the action into the window (sessionMode 2); publicOnly for format 100. False when
    // it was not read or not converted.
    virtual bool openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly) = 0;
    // Saves the window's test; false when the save failed (it reports its own error).
    virtual bool saveAudioSession() = 0;
    // Both ears' RECD and REDD values absent, both measured flags set.
    virtual void resetRECDREDDValues() = 0;
};

} // namespace zam::window
