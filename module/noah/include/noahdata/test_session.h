#pragma once
// The test session lifecycle: opening a new test (empty, or showing the client's latest
// audiogram) or a stored audiogram action, saving it as a new action of the current Noah
// session, over the open action or as new, and showing it again after a settings change.
// The open test's mode and action are host::noahSession's (sessionMode, currentAudiogramAction);
// this object owns the module's one session record, moduleAudioSession.
#include "noahdata/module_session.h"
#include "noahdata/window_binding.h"

#include "runtime/datetime.h"

#include <memory>

namespace zam::noah {
class Action;
}

namespace zam::noahdata {

// Finds the current client's latest audiogram action: the last one of data type code 1 in
// the last session that holds one, by collection position. True for format 100 or 200 (the
// action and whether it is format 100 given back); false leaves both arguments as they were.
// The session list's filter is empty again after every call.
bool getLatestAudiogramInAUDNoConvert(std::shared_ptr<noah::Action>& action, bool& isAud100);

class TestSession {
public:
    TestSession(SessionWindowData window, SessionWindow& procedures, const TaxPanelSettingsProvider& panel);

    // The module's session record between the window and the Noah records.
    TModuleAudioSession moduleAudioSession{};
    // The date (no time of day) of the last action opened or written with success; the
    // reports read it.
    runtime::DateTime openedActionDate{};

    // A new test (sessionMode 1, no action, "save as new" disabled); with showLatest and a
    // client, the window shows the client's latest audiogram, which stays stored as it was.
    void openNEWAudioSession(bool showLatest = false);
    // Opens the action into the window. True when it was read and converted: the action (or
    // the platform's format-200 copy of a format-100 action) is then the current action,
    // sessionMode 2 and "save as new" enabled. A read that fails changes nothing (the window
    // keeps its test) unless the action is the current one, which leaves a new test. Not an
    // audiogram, or a conversion that fails: a new test (the latest audiogram when the
    // setting asks for it).
    bool openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly);
    // Reads the window and saves the test by sessionMode; true when the test was stored.
    bool saveAudioSession();
    bool saveAsNewAudioSession();
    bool saveNewAudioSession();
    bool saveExistingAudioSession();
    // Confirms that the action just added is found again in the server's current session.
    bool setOpenedAudioMODULEObjects();
    void refreshAudioSESSION();
    // After a change of symbols, colours or report settings: the window's data shown again.
    void refreshDisplayedAudioSession();
    // Ear slots 0 and 1 of the RECD and REDD values to "no value"; slots 2 and 3 stay.
    void resetRECDREDDValues();

    SessionWindowData& window() { return window_; }

private:
    enum class Opened { Read, ReadFailed, StartedNew };
    Opened getExistingAUDIOSession(std::shared_ptr<noah::Action>& action, bool publicOnly);
    void initialize();

    SessionWindowData window_;
    SessionWindow& procedures_;
    const TaxPanelSettingsProvider& panel_;
};

} // namespace zam::noahdata
