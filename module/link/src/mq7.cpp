/*
 * Runs the audiometer screen of an MQ7 through the analyzer port: it prepares the instrument,
 * starts and stops a tone, and tells whether it is ready. Queries go through ask, which leaves the
 * reply in the shared replyBuffer until the next query overwrites it. Functions that need several
 * exchanges hold an ExchangeLock over the whole sequence while their helpers take it again, so the
 * lock must allow the same thread to enter twice. Preparing and presenting both settle screen and
 * ear first, then turn to the output device or the curve.
 */
#include "link/mq7.h"
#include "link/exchange_lock.h"

#include "audiogram/data_grids.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <array>

namespace zam::link {

Mq7WindowLink mq7WindowLink;

namespace {

// Read afresh on each call, so a port found by a later search is used from the next exchange on.
int16_t analyzerPort() { return host::instrumentPorts.analyzerPort; }

// The list may hold at most two values, because words has room for two. Its length goes out as the
// word count: {3} is sent with count 1, an empty list with count 0.
LinkResultCode send(int16_t cmd, std::initializer_list<int16_t> data = {}) {
    std::array<int16_t, 2> words{};
    std::copy(data.begin(), data.end(), words.begin());
    return sendCommand(cmd, static_cast<int16_t>(data.size()), words, analyzerPort());
}

// A query and its reply; the reply's words are in replyBuffer.
void ask(int16_t cmd) {
    // Held from the send through the read, so that no other exchange under this lock can replace
    // the reply in between. The result codes are not passed on; callers judge by the reply words.
    ExchangeLock hold;
    send(cmd);
    readReply(analyzerPort());
}

// The one flag goes by two names: the settings record's and the window's.
void setReady(bool ready) {
    host::audiometerSettings.mq7AudiometerReady = ready;
    host::instrumentPorts.mq7PreparedForAudiometry = ready;
}

// Goes by the type stored at identification and exchanges nothing with the instrument.
bool isMQ7Detected() { return identification.analyzerType == machine::MQ7; }

// Brings the MQ7 to its audiometer screen; false when the professional gave up.
bool selectAudiometerScreen(host::BusyPointer& busy, const char* failure) {
    ask(60);
    if (replyBuffer[0] == screen::MQ7Audiometer && replyBuffer[1] == 0) return true;
    // Repeats the switch command until it returns 0. The busy pointer is ended before the question
    // appears, and an answer other than Retry gives up.
    while (send(59, {screen::MQ7Audiometer, 0}) != 0) {
        busy.end();
        if (ui::msgBox(failure, ui::mb::RetryCancel | ui::mb::Critical, "Communication Error") != ui::mb::Retry)
            return false;
    }
    return true;
}

// The query and the command number the ears differently: ear 1 is reported as 1 but sent as 0, ear
// 0 is reported as 2 but sent as 1. Nothing is sent when the reported ear already matches.
void selectEar(int32_t ear) {
    ExchangeLock hold;
    ask(76);
    const bool selected = (replyBuffer[0] == 1 && ear == 1) || (replyBuffer[0] == 2 && ear == 0);
    if (selected) return;
    send(75, {static_cast<int16_t>(ear == 0 ? 1 : 0)});
    sendSyncCommand(analyzerPort());
}

int16_t curveTypeOf(int32_t ear) {
    ExchangeLock hold;
    const auto* grids = mq7WindowLink.grids;
    // Without grids, or with an ear other than 0 and 1, the answer is -1 and the array is not
    // indexed.
    if (!grids || ear < 0 || ear > 1) return -1;
    return grids->currentCurveType[static_cast<size_t>(ear)];
}

} // namespace

std::string mq7OutputDeviceName(int16_t device) {
    switch (device) {
    case 1: return "Speaker";
    case 2: return "One insert earphone";
    case 3: return "Two insert earphones";
    case 5: return "TDH39";
    default: return "Unknown device";
    }
}

// The results are in the coding of query 113 and command 112. A 0 tells presentMQ7AudioSignal to
// leave the instrument's curve as it is.
int16_t mq7WantedCurve(int16_t curveType) {
    if (curveType == audiogram::curve::AirHTL) return 1;
    if (curveType == audiogram::curve::AirUCL) return 2;
    return 0;
}

// Asks without switching anything: the MQ7 must already show its audiometer screen and use either
// device 3 or a levelled device 1. An exception inside the try leaves ready false, and that
// outcome is stored too.
bool isMQ7ReadyForAudiometry() {
    ExchangeLock hold;
    bool ready = false;
    try {
        if (isMQ7Detected() && identification.machineVersion >= kMQ7MinimumVersion) {
            ask(60);
            if (replyBuffer[0] == screen::MQ7Audiometer) {
                ask(105);
                // Copied out first, because isMQ7Levelled runs a query of its own into the same
                // replyBuffer.
                const int16_t device = replyBuffer[1];
                if (device == 3) ready = true;
                else if (device == 1) ready = isMQ7Levelled();
            }
        }
    } catch (...) {
        host::showErrorMessage("presentMQ7AudioSignal_err", true, 0);
    }
    setReady(ready);
    return ready;
}

bool isMQ7Levelled() {
    ExchangeLock hold;
    try {
        ask(29);
        // Both 0 and 1 count as levelled.
        return replyBuffer[0] == 0 || replyBuffer[0] == 1;
    } catch (...) {
        return false;
    }
}

bool prepareMQ7ForAudiometry(int32_t ear) {
    ExchangeLock hold;
    host::BusyPointer busy;
    try {
        if (!isMQ7Detected()) {
            busy.end();
            ui::msgBox("KORVA MQ7 analyzer can not be detected. Please check your connection.", ui::mb::OKOnly,
                       host::kApplicationTitle);
            return false;
        }
        if (identification.machineVersion < kMQ7MinimumVersion) {
            busy.end();
            ui::msgBox(std::string("This version of KORVA MQ7 analyzer doesn't support Audiometer  ") + "interface ",
                       ui::mb::OKOnly, host::moduleTitle);
            return false;
        }
        if (!selectAudiometerScreen(busy, "Could not communicate with a KORVA MQ7 analyzer.")) return false;
        sendSyncCommand(analyzerPort());
        selectEar(ear);
        ask(105);
        int16_t device = replyBuffer[1];
        // Command 106 takes both words of this reply back, so the first is kept and returned
        // unchanged: a reply of {4, 5} is answered with {4, 3}.
        const int16_t kept = replyBuffer[0];
        if (device == 1) {
            const std::string text = std::string("KORVA MQ7 analyzer is set to 'speaker output'. It is recommended to level the analyzer") +
                                     " before measuring audiograms. Would you like to level the analyzer?";
            if (ui::msgBox(text, ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes) levelAnalyzer();
        } else if (device != 3) {
            const std::string text = "MQ7 Audiometer 'output device' parameter is set to: '" + mq7OutputDeviceName(device) +
                                     "'. This output device setting is not supported with " +
                                     " this program at the moment. The 'output device' will be set to " +
                                     "'Two Insert Earphones'.";
            if (ui::msgBox(text, ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes) {
                send(106, {kept, 3});
                device = 3;
            }
        }
        // Shows 3 after a change, otherwise the device the instrument reported; the label is
        // optional.
        if (auto* label = mq7WindowLink.outputDeviceLabel) label->setCaption(mq7OutputDeviceName(device));
        sendSyncCommand(analyzerPort());
        setReady(true);
        return true;
    } catch (...) {
        host::showErrorMessage("presentMQ7AudioSignal_err", true, 0);
        return false;
    }
}

bool presentMQ7AudioSignal(int16_t level, int16_t frequency, int32_t ear) {
    ExchangeLock hold;
    host::BusyPointer busy;
    try {
        if (!isMQ7Detected()) {
            busy.end();
            ui::msgBox("KORVA MQ7 can not be detected. Please check your connection.", ui::mb::OKOnly,
                       host::kApplicationTitle);
            return false;
        }
        if (identification.machineVersion < kMQ7MinimumVersion) {
            busy.end();
            ui::msgBox(std::string("This version of MQ7 doesn't support Audiometer  ") + "interface ", ui::mb::OKOnly,
                       host::moduleTitle);
            return false;
        }
        if (!selectAudiometerScreen(busy, "Could not communicate with a KORVA instrument.")) return false;
        sendSyncCommand(analyzerPort());
        selectEar(ear);
        ask(113);
        const int16_t selected = replyBuffer[0];
        const int16_t wanted = mq7WantedCurve(curveTypeOf(ear));
        // A wanted curve of 0, or one that is already selected, needs no action.
        if (wanted != 0 && selected != wanted) {
            if (identification.machineVersion > kMQ7CurveSelectVersion) {
                send(112, {wanted, 0});
                sendSyncCommand(analyzerPort());
            } else if (selected != 1 && selected != 2) {
                busy.end();
                ui::msgBox(wanted == 1 ? "KORVA MQ7 current selected curve needs to be set to 'HTL' "
                                       : "KORVA MQ7 current selected curve needs to be set to 'UCL'",
                           ui::mb::OKOnly, host::kApplicationTitle);
                return false;
            }
        }
        // Level 70 becomes 7000. The product is formed in 64 bits and then narrowed; an int16_t
        // ends at 32767, so 327 is the highest level that fits.
        const int16_t centiBel = runtime::checkedInteger(static_cast<int64_t>(level) * 100);
        // Frequency and level go out, followed by a sync, before command 54 with 1 starts the
        // signal, so that it starts with the new values.
        send(2, {frequency});
        send(0, {centiBel});
        sendSyncCommand(analyzerPort());
        send(54, {1});
        sendSyncCommand(analyzerPort());
        return true;
    } catch (...) {
        host::showErrorMessage("presentMQ7AudioSignal_err", true, 0);
        return false;
    }
}

LinkResultCode stopMQ7AudioSignal() {
    ExchangeLock hold;
    try {
        if (!isMQ7Detected()) return kNoMQ7Answer;
        // The caller gets the code of the stop command itself; the sync that follows does not
        // alter it.
        const LinkResultCode rc = send(54, {0});
        sendSyncCommand(analyzerPort());
        return rc;
    } catch (...) {
        return kNoMQ7Answer;
    }
}

} // namespace zam::link
