/*
 * Moves an audiometric test between the NOAH store and the module's window. Opening reads an
 * action into noahAudioSession100 or noahAudioSession200, converts that into moduleAudioSession
 * and displays it; saving reads the window into moduleAudioSession, converts it and writes a
 * format-200 action. The mode and current action in host::noahSession, shared by the open and save
 * methods, decide whether a save adds an action or overwrites one. The records are globals, so
 * each is initialized before it is filled. The open and save methods catch their own errors and
 * report them, so callers go by the return value where there is one.
 */
#include "noahdata/test_session.h"
#include "noahdata/dates.h"

#include "noahdata/action_writer.h"
#include "noahdata/converters.h"
#include "noahdata/session_records.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "runtime/error.h"
#include "ui/message_box.h"

#include <cmath>

namespace zam::noahdata {

namespace {

constexpr const char* kCannotWrite = "Cannot write Audiometric Info: Module data to NOAH AUDIO Session Structure";
constexpr const char* kCannotConvert =
    "Cannot convert the NOAH data to module data format. Module will open a new session. ";

// The default caption is the module's title; saveExistingAudioSession passes the application's
// title for two of its refusals.
void tell(const std::string& text, const std::string& caption = host::moduleTitle) {
    ui::msgBox(text, ui::mb::OKOnly, caption);
}
// Any answer other than Yes counts as no, so the callers save nothing unless the user agrees.
bool ask(const std::string& text) { return ui::msgBox(text, ui::mb::YesNo, host::moduleTitle) == ui::mb::Yes; }

// Serial 25569 becomes second 0 and one serial day is 86400 seconds: 25569.5 gives 0.5 * 86400 =
// 43200. Rounding, not truncating, keeps a time whose day fraction is inexact in binary from
// ending one second early. Earlier serials give negative seconds.
noah::Date toNoahDate(runtime::DateTime d) {
    return noah::Date(std::chrono::seconds(std::llround((d.serial - 25569.0) * 86400.0)));
}

// The date of a date-time as text in the user's date format and read back (no time of day).
runtime::DateTime dateOnly(runtime::DateTime d) {
    const auto read = runtime::parseDate(runtime::formatDate(d, host::generalDateFormat));
    // If the formatted text cannot be parsed back, the whole part of the serial serves as the day:
    // 45000.75 becomes 45000.
    return read ? *read : runtime::DateTime{std::floor(d.serial)};
}

// The current time of day as "hh:mm:ss" read back: a time on the run time's day 0.
noah::Date timeOfDayNow() {
    // At 06:00:00 the serial is 21600 / 86400 = 0.25, a time without a calendar day. toNoahDate
    // turns that into 21600 - 25569 * 86400 = -2209140000 seconds, so the result is meant as a
    // time of day, not as today's date.
    const runtime::DateParts p = runtime::splitDate(runtime::now());
    return toNoahDate({(p.hour * 3600 + p.minute * 60 + p.second) / 86400.0});
}

// Compares the two dates as text in the user's format, so the comparison is as fine as that format
// and needs no time-of-day arithmetic.
bool sameDay(noah::Date a, runtime::DateTime today) {
    return runtime::formatDate(toRunTimeDate(a), host::generalDateFormat) ==
           runtime::formatDate(today, host::generalDateFormat);
}

// Gives 0 for a null action or one without a data type. Callers can therefore compare with 1, the
// audiogram code, without null checks of their own.
std::int16_t codeOf(const std::shared_ptr<noah::Action>& a) {
    const auto type = a ? a->DataType() : nullptr;
    return type ? type->code() : 0;
}

// Also called from catch blocks, where a second exception would leave the method before its error
// is reported. Errors are therefore swallowed here, and once this handler ends the caller's
// exception is the current one again. A null list means the failure came before the list was
// fetched.
void clearFilter(const std::shared_ptr<noah::Sessions>& list) {
    if (!list) return;
    try {
        list->filter()->clear();
    } catch (...) {
    }
}

} // namespace

// Limits the client's sessions to audiogram types of format 100 and 200 and takes the latest
// action among them. The two output arguments are written only when an action of one of these
// formats is found; otherwise they keep what the caller put there. The action is not read or
// converted here, so isAud100 tells the caller which reader to use.
bool getLatestAudiogramInAUDNoConvert(std::shared_ptr<noah::Action>& action, bool& isAud100) {
    bool result = false;
    std::shared_ptr<noah::Sessions> list;
    try {
        host::PushBusyPointer();
        auto audiogram100 = std::make_shared<noah::DataType>(1, 100);
        auto audiogram200 = std::make_shared<noah::DataType>(1, 200);
        const auto& server = host::noahSession.noahModuleServer;
        std::shared_ptr<noah::Action> found;
        if (server)
            server->readTogether([&] {
                const auto client = server->currentClient();
                // Leaves only the lambda: found stays null, and the pointer and filter are still
                // restored below.
                if (!client) return;
                list = client->sessions();
                list->filter()->clear();
                list->filter()->dataTypes()->add(audiogram100);
                list->filter()->dataTypes()->add(audiogram200);
                // The walk newest first by position, sessions from the last of the filtered
                // list down and in each its actions from the last down, stops at the first
                // action of code 1: the list's latest action of that code, which the store
                // finds in one query.
                found = list->latestAction(1);
            });
        if (found) {
            const std::int16_t format = found->DataType()->Format();
            // The format is checked again before the outputs are set, because the caller treats
            // everything that is not format 100 as format 200.
            if (format == 200 || format == 100) {
                isAud100 = format == 100;
                action = found;
                result = true;
            }
        }
        host::PopPointer();
        clearFilter(list);
        return result;
    } catch (...) {
        clearFilter(list);
        host::showErrorMessage("getLatestAudiogramInAUDNoConvert_ERR: ", false, 0);
        return result;
    }
}

TestSession::TestSession(SessionWindowData window, SessionWindow& procedures, const TaxPanelSettingsProvider& panel)
    : window_(window), procedures_(procedures), panel_(panel) {}

// The open and save methods call this before filling moduleAudioSession, so a field that the
// following read or conversion does not set holds its starting value, not one from the previous
// test.
void TestSession::initialize() { initializeAudioSessionData(moduleAudioSession, host::audiometerSettings, panel_); }

// Starts an empty test and, with showLatest, fills it from the client's latest audiogram. That
// audiogram is just a starting point: the current action stays empty and the mode stays kNewTest,
// so a later save adds a new action and leaves the source alone.
void TestSession::openNEWAudioSession(bool showLatest) {
    try {
        host::PushBusyPointer();
        auto& s = host::noahSession;
        s.currentAudiogramAction.reset();
        s.sessionMode = host::kNewTest;
        procedures_.ClearAudiogramScreen();
        procedures_.fillFrequencyLevelCombos();
        resetRECDREDDValues();
        initialize();
        procedures_.setSaveAsNewEnabled(false);
        if (s.noahModuleServer) {
            std::shared_ptr<noah::Action> latest;
            bool isAud100 = false;
            // With showLatest false nothing is read from the store. openExistingAudioSession
            // relies on this after a failed read, which would otherwise lead straight to another
            // read.
            if (showLatest && s.noahModuleServer->currentClient() && getLatestAudiogramInAUDNoConvert(latest, isAud100)) {
                bool converted = false;
                host::PushBusyPointer();  // the reader pops one entry
                if (isAud100) {
                    initAudioSession100(noahAudioSession100);
                    if (READAud100_fromNOAH(noahAudioSession100, latest))
                        converted = convertNoahAUD100toKorvaAUD(moduleAudioSession, noahAudioSession100);
                } else {
                    initAudioSession200(noahAudioSession200);
                    // The last argument is publicOnly, so private data is wanted here too; the
                    // converter is then given privateDataFound as it stands after the read.
                    if (READAud200_fromNOAH(noahAudioSession200, latest, false))
                        converted = convertNoahAUDtoKorvaAUD(moduleAudioSession, noahAudioSession200, privateDataFound,
                                                             window_.realEar);
                }
                // A half-converted record is not shown: the new test stays empty.
                if (!converted) {
                    initialize();
                    // initialize() resets moduleAudioSession, while the RECD and REDD values live
                    // in window_.realEar, which the conversion was also given. Both have to be
                    // reset to undo a partial conversion.
                    resetRECDREDDValues();
                }
            }
            refreshAudioSESSION();
        }
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("openNEWAudioSession_Error: ", true, 0);
    }
}

// Returns true only if the requested action itself was read and converted. When a new test was
// opened in its place the result is false, although the window has been refilled.
bool TestSession::openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly) {
    try {
        // The caller may hand in the current action itself, which the open may clear.
        std::shared_ptr<noah::Action> act = action;
        // Must be settled before getExistingAUDIOSession runs, since that call can replace or
        // clear the current action.
        const bool isCurrent = act && act == host::noahSession.currentAudiogramAction;
        host::PushBusyPointer();
        initialize();
        const Opened opened = getExistingAUDIOSession(act, publicOnly);
        // Only Read needs the mode and display set here. For StartedNew, openNEWAudioSession has
        // already done both, and setting kExistingTest would undo its mode.
        if (opened == Opened::Read) {
            host::noahSession.sessionMode = host::kExistingTest;
            procedures_.setSaveAsNewEnabled(true);
            refreshAudioSESSION();
        } else if (opened == Opened::ReadFailed && isCurrent) {
            // The test the module was started with cannot be read: a new test, never an
            // overwrite of it with what the window holds.
            openNEWAudioSession(false);
        }
        host::PopPointer();
        return opened == Opened::Read;
    } catch (...) {
        host::showErrorMessage("openExistingAudioSession_Error: ", true, 0);
        return false;
    }
}

// Tells apart three outcomes. Read: moduleAudioSession holds the test and the action is current.
// StartedNew: the action was no audiogram or could not be converted, and a new test is open.
// ReadFailed: the caller decides what follows.
TestSession::Opened TestSession::getExistingAUDIOSession(std::shared_ptr<noah::Action>& act, bool publicOnly) {
    auto& s = host::noahSession;
    try {
        // A null action has code 0, so it takes this path as well and the format can be asked for
        // below without a further check.
        if (codeOf(act) != 1) {
            s.currentAudiogramAction.reset();
            tell(kCannotConvert);
            openNEWAudioSession(host::audiometerSettings.showLatestAudiogram);
            return Opened::StartedNew;
        }
        const std::int16_t format = act->DataType()->Format();
        // Kept apart because they end differently: a failed read leaves the current action as it
        // was, while a failed conversion clears it and starts a new test. A format other than 200
        // or 100 leaves both false and counts as unread.
        bool read = false, converted = false;
        if (format == 200) {
            initAudioSession200(noahAudioSession200);
            host::PushBusyPointer();  // the reader pops one entry
            read = READAud200_fromNOAH(noahAudioSession200, act, publicOnly);
            if (read)
                converted = convertNoahAUDtoKorvaAUD(moduleAudioSession, noahAudioSession200, privateDataFound,
                                                     window_.realEar);
        } else if (format == 100) {
            initAudioSession100(noahAudioSession100);
            host::PushBusyPointer();
            read = READAud100_fromNOAH(noahAudioSession100, act);
            if (read) converted = convertNoahAUD100toKorvaAUD(moduleAudioSession, noahAudioSession100);
        }
        if (!read) {
            tell("Unable to read the requested Audiometric test.");
            return Opened::ReadFailed;
        }
        if (!converted) {
            s.currentAudiogramAction.reset();
            tell(kCannotConvert);
            openNEWAudioSession(host::audiometerSettings.showLatestAudiogram);
            return Opened::StartedNew;
        }
        // A format-100 action is never written: later saves go to the platform's copy.
        s.currentAudiogramAction = format == 200 ? act : act->convertTo(200);
        // The date comes from the action that was opened, even when the current action is the copy
        // converted from format 100.
        openedActionDate = dateOnly(toRunTimeDate(act->date()));
        return Opened::Read;
    } catch (...) {
        host::showErrorMessage("getExistingAUDIOSession_ERR: ", false, 0);
        return Opened::ReadFailed;
    }
}

// Rebuilds moduleAudioSession from the window, then lets the session mode choose between adding an
// action and overwriting the current one. If the window cannot be read, nothing is written.
bool TestSession::saveAudioSession() {
    host::CloseWait hold; // a close asked for during the save or its boxes waits for its end
    try {
        initialize();
        if (!readDisplayedAudiometricSession(moduleAudioSession, window_, host::audiometerSettings)) return false;
        return host::noahSession.sessionMode == host::kNewTest ? saveNewAudioSession() : saveExistingAudioSession();
    } catch (...) {
        host::showErrorMessage("saveAudioSession_ERR: ", false, 0);
        return false;
    }
}

// Adds a new action whatever the session mode. saveExistingAudioSession also comes here when the
// user agrees to a new test; the window is then read a second time, and two CloseWait objects
// exist at once.
bool TestSession::saveAsNewAudioSession() {
    host::CloseWait hold; // a close asked for during the save or its boxes waits for its end
    try {
        initialize();
        if (!readDisplayedAudiometricSession(moduleAudioSession, window_, host::audiometerSettings)) return false;
        return saveNewAudioSession();
    } catch (...) {
        host::showErrorMessage("saveAsNewAudioSession_ERR: ", false, 0);
        return false;
    }
}

// Expects moduleAudioSession to be filled already. The action is converted and written first,
// added to the current session next, and only then made the current one, so a failure before the
// add leaves the mode and current action unchanged.
bool TestSession::saveNewAudioSession() {
    try {
        auto& s = host::noahSession;
        const noah::Date actionTime = timeOfDayNow();
        if (!s.noahModuleServer) runtime::raise(runtime::err::ObjectNotSet, "There is no Noah module server");
        auto action = s.noahModuleServer->newAction();
        initAudioSession200(noahAudioSession200);
        const bool converted = convertKorvaAUDtoNoahAUD(moduleAudioSession, noahAudioSession200, window_.realEar);
        // A failed conversion skips the write, so a partly filled record does not reach the
        // action.
        const bool written = converted && WRITEAud200_ToNOAH(noahAudioSession200, action, false, actionTime);
        if (!written) {
            tell(kCannotWrite);
            return false;
        }
        const auto session = s.noahModuleServer->currentSession();
        if (!session) runtime::raise(runtime::err::ObjectNotSet, "Cannot find the current session object. ");
        session->actions()->add(action);
        // Only a stored action makes the test an existing one; a report printed now carries
        // the date stored with it, as after the test is opened again.
        s.sessionMode = host::kExistingTest;
        s.currentAudiogramAction = action;
        openedActionDate = dateOnly(toRunTimeDate(action->date()));
        // The returned result is not used: the save has already succeeded by this point.
        setOpenedAudioMODULEObjects();
        tell("AUDIO session has been saved to NOAH Database.");
        return true;
    } catch (...) {
        host::showErrorMessage("saveNewAudioSession_ERR: ", false, 0);
        return false;
    }
}

// Assigns no current action or mode; it reports whether the current action can be found, as a
// code-1 action, in the server's current session. Only format-200 actions pass the filter, which
// is cleared again on success and on error.
bool TestSession::setOpenedAudioMODULEObjects() {
    std::shared_ptr<noah::Sessions> list;
    try {
        auto audiogram200 = std::make_shared<noah::DataType>(1, 200);
        const auto& server = host::noahSession.noahModuleServer;
        const auto client = server ? server->currentClient() : nullptr;
        if (!client) return false;
        list = client->sessions();
        list->filter()->clear();
        list->filter()->dataTypes()->add(audiogram200);
        bool found = false;
        const auto current = host::noahSession.currentAudiogramAction;
        server->readTogether([&] {
            const auto serverSession = server->currentSession();
            if (!current || !serverSession) return;
            // Positions start at 1 and are walked from the last down: with three sessions, 3, 2,
            // 1. An empty list gives no pass.
            for (std::int32_t i = list->count(); i >= 1; --i) {
                const auto session = list->item(i);
                // Sessions and actions are matched by number, not by pointer. Once the matching
                // session has been searched, the break below ends the walk.
                if (session->number() != serverSession->number()) continue;
                const auto actions = session->actions();
                for (std::int32_t j = actions->count(); j >= 1 && !found; --j) {
                    const auto a = actions->item(j);
                    if (a->number() == current->number()) found = codeOf(a) == 1;
                }
                break;
            }
        });
        clearFilter(list);
        return found;
    } catch (...) {
        clearFilter(list);
        host::showErrorMessage("setOpenedAudioMODULEObjects_ERR: ", false, 0);
        return false;
    }
}

// Overwrites the current action only if it exists, a current session exists, it is an audiogram,
// it is dated today and this module created it. A missing action, or a wrong date or creator,
// offers a new test instead; the other two cases just refuse.
bool TestSession::saveExistingAudioSession() {
    try {
        auto& s = host::noahSession;
        const auto action = s.currentAudiogramAction;
        if (!action) {
            if (ask("It cannot update the current audiometric test, because the current test object is empty. "
                    "Would you like to save it as a new audiometric test session "))
                return saveAsNewAudioSession();
            return false;
        }
        if (!s.noahModuleServer || !s.noahModuleServer->currentSession()) {
            tell("Cannot find the current session object. ", host::kApplicationTitle);
            return false;
        }
        if (codeOf(action) != 1) {
            tell("Current session is not an audiometric session, cannot overwrite. ", host::kApplicationTitle);
            return false;
        }
        bool allowed = sameDay(action->date(), runtime::today());
        // The creator is asked for only when the date already allows the overwrite.
        if (allowed) {
            try {
                allowed = action->creator() == moduleIdentifier;
            } catch (...) {
                allowed = false;  // a creator that cannot be read is not this module
            }
        }
        if (!allowed) {
            if (ask("Modification made to this session cannot be saved over existing data."
                    " Would you like to create a new Audiometric session to save your changes? "))
                return saveAsNewAudioSession();
            return false;
        }
        initAudioSession200(noahAudioSession200);
        const bool converted = convertKorvaAUDtoNoahAUD(moduleAudioSession, noahAudioSession200, window_.realEar);
        // Unlike saveNewAudioSession, this passes true and an empty time and adds nothing to the
        // session, because it writes to the action already held as current.
        if (converted && WRITEAud200_ToNOAH(noahAudioSession200, action, true, {})) {
            s.sessionMode = host::kExistingTest;
            // Read back after the write, so it matches the date the action now carries.
            openedActionDate = dateOnly(toRunTimeDate(action->date()));
            tell("Current Audio session has been updated.");
            return true;
        }
        tell(kCannotWrite);
        return false;
    } catch (...) {
        host::showErrorMessage("saveExistingAudioSession_ERR: ", false, 0);
        return false;
    }
}

// Redraws from moduleAudioSession without touching the store. The record is handed to the first
// call only, so the curves, speechogram and averages come after it. An error is reported here and
// does not reach the open methods, which still count the test as opened.
void TestSession::refreshAudioSESSION() {
    try {
        displayAudiometricSession(moduleAudioSession, window_, procedures_);
        procedures_.displayAudioSessionCurves();
        procedures_.drawSpeechogram();
        audiogram::showPTAverage(window_.grids, window_.averages);
    } catch (...) {
        host::showErrorMessage("refreshAudioSESSION_ERR: ", false, 0);
    }
}

// Takes the displayed values into moduleAudioSession and draws them again. If they cannot be read,
// the display is left without a redraw.
void TestSession::refreshDisplayedAudioSession() {
    procedures_.prepareaudiosymbols();
    if (!readDisplayedAudiometricSession(moduleAudioSession, window_, host::audiometerSettings)) return;
    refreshAudioSESSION();
}

// Marks each RECD and REDD entry of both rows as having no value, so that figures from the
// previous test do not show up in a new one.
void TestSession::resetRECDREDDValues() {
    for (std::size_t e = 0; e < 2; ++e)
        for (std::size_t j = 0; j < audiogram::kRealEarFrequencies; ++j) {
            window_.realEar.RECDValues[e][j] = audiogram::kNoRealEarValue;
            window_.realEar.REDDValues[e][j] = audiogram::kNoRealEarValue;
        }
}

} // namespace zam::noahdata
