/*
 * Looks for the instrument on each side's port, keeps a description of it for display, and drives
 * the analyzer through its current screen, reset and levelling. The operations work on the port
 * stored in host::instrumentPorts; ExitToMainState and the two finders open it themselves, while
 * reset, levelling and the screen functions send on a port that must already be open. Replies
 * arrive in the shared replyBuffer, so each operation holds the exchange lock from its first send
 * to its last read, and nested calls take it again. The identified kinds decide which commands go
 * out and whether the user is asked to check the connection.
 */
#include "link/analyzer.h"
#include "link/exchange_lock.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "ui/message_box.h"

#include <array>

namespace zam::link {

// Each finder rewrites only its own side's fields. A fault before they are set leaves the previous
// search's text and index standing.
FinderResults finderResults;

namespace {

constexpr const char* kCheckAnalyzer = "Please check for the KORVA Analyzer connection and try again.";

// Asked again for each use, because a port search can change the stored port.
int16_t analyzerPort() { return host::instrumentPorts.analyzerPort; }

// Takes at most two values, the size of the word array that they are copied into. The send's
// result code is dropped, so a caller notices a failed exchange only by the reply, whose words are
// then -32768.
void send(int16_t cmd, std::initializer_list<int16_t> data = {}) {
    std::array<int16_t, 2> words{};
    std::copy(data.begin(), data.end(), words.begin());
    sendCommand(cmd, static_cast<int16_t>(data.size()), words, analyzerPort());
}

// Command 60 and its reply: the current screen.
int16_t askScreen() {
    ExchangeLock hold;
    send(60);
    readReply(analyzerPort());
    return replyBuffer[0];
}

// Port indexes start at 0 and COM numbers at 1: index 4 is shown as "COM 5".
std::string comText(int16_t port) { return "COM " + std::to_string(port + 1); }

} // namespace

// Turns an identify reply into display text, index and kind. Type 0 needs version 2 or higher to
// count as an instrument, and type 7000 is split by its sub-model. A label without a type tells
// the caller that no kind was recognised; named is false only for types that have no case here,
// which FindAudiometer words differently.
FinderLabel finderLabel(const IdentifyReply& r) {
    switch (r.type) {
    case 0:
        if (r.version >= 2) return {"KORVA MQ2 ", instrument::MQ2, machine::MQ2, true};
        return {"No Instrument ", instrument::None, std::nullopt, true};
    case 1: return {"KORVA MQ1 Analyzer ", instrument::MQ1, machine::MQ1, true};
    case 35: return {"KORVA MQ7 Analyzer ", instrument::MQ7, machine::MQ7, true};
    case 40: return {"KORVA MQ8 Analyzer ", instrument::MQ8, machine::MQ8, true};
    case 100: return {"KORVA Audiometer ", instrument::Audiometer100, machine::TAX100, true};
    case 102: return {"KORVA Audiometer ", instrument::Audiometer102, machine::TAX102, true};
    case 135: return {"KORVA VORP Audiometer ", instrument::VORP, machine::VORP, true};
    case 7000:
        if (r.subModel == 8000) return {"KORVA MQ4 Analyzer ", instrument::MQ4, machine::MQ4, true};
        return {"KORVA MQ3 Analyzer ", instrument::MQ3, machine::MQ3, true};
    default: return {"No instrument ", instrument::None, std::nullopt, false};
    }
}

void ExitToMainState() {
    ExchangeLock hold;
    try {
        const int16_t port = analyzerPort();
        if (openAnalyzerPort(port, false) != 0) return;
        sendSyncCommand(port);
        int16_t s = askScreen();
        // Machine type 0 gets the command that resetAnalyzer sends instead of being led back
        // screen by screen.
        if (identification.machineType == machine::MQ2) {
            send(38);
        } else if (s != 0) {
            // Leaves one screen per round, then asks where the analyzer is now. The bound of 16
            // ends the loop if it never gets below screen 2. A failed read gives -32768, which is
            // below 2 and so ends it as well.
            for (int round = 0; round < 16; ++round) {
                sendSyncCommand(port);
                send(59, {s, -1});
                sendSyncCommand(port);
                s = askScreen();
                if (s < 2) break;
            }
        }
        send(59, {screen::Main, 0});
    } catch (...) {
        host::showErrorMessage("ExitToMainState_Error: ", false, 0);
    }
}

// Only -1 counts as no analyzer; the initial 0, before any identification, still sends the
// command. Faults end it without a message.
void resetAnalyzer() {
    ExchangeLock hold;
    try {
        if (identification.analyzerType != machine::None) send(38);
        else ui::msgBox(kCheckAnalyzer, ui::mb::OKOnly, host::kApplicationTitle);
    } catch (...) {
    }
}

void levelAnalyzer() {
    ExchangeLock hold;
    try {
        if (identification.analyzerType == machine::None) {
            ui::msgBox(kCheckAnalyzer, ui::mb::OKOnly, host::kApplicationTitle);
            return;
        }
        const int16_t port = analyzerPort();
        int16_t s = 0, second = 0;
        readAnalyzerScreen(s, second);
        // Cancel in the message box ends the levelling before its command or any timeout change is
        // sent.
        if (checkAnalyzerScreen(s) == -1) return;
        sendSyncCommand(port);
        // Levelling keeps the analyzer from polling for several seconds.
        setNoPollTimeoutPellar(port, 10000);
        // A count of 0 sends no data words, so the contents of replyBuffer do not matter here. The
        // last argument makes 10000 ms the port's no-poll timeout after the send too.
        sendCommand(17, 0, replyBuffer, port, false, 10000);
        sendSyncCommand(port);
        // Nine pauses of more than 301 ms each, at least 2.7 s in all, during which no window
        // events run.
        for (int i = 0; i < 9; ++i) wait300Milliseconds();
        sendSyncCommand(port);
        // Puts back the timeout that opening a port sets; in the register block's 55 ms ticks,
        // 10000 ms was 183 and 5000 ms is 92.
        setNoPollTimeoutPellar(port, 5000);
    } catch (...) {
    }
}

// Returns -1 only when the user cancels. With silent set nothing is asked and the screen is left
// as if OK had been clicked; for any other screen nothing is sent and the answer is 0.
int16_t checkAnalyzerScreen(int16_t screen, bool silent) {
    ExchangeLock hold;
    std::string text;
    // The parameter does not hide the namespace of the same name: before :: the language looks up
    // only namespaces, types and templates.
    if (screen == screen::ErrorMessage) {
        text = std::string("The connected analyzer is ") + "displaying an error message. Click 'OK' to clear the message " +
               "and continue. To cancel the operation and leave the message " +
               "on the analyzer, click 'Cancel'. You may not be able to " +
               "perform measurements until the message is cleared. ";
    } else if (screen == screen::Menu) {
        text = std::string("The connected analyzer is ") + "in menu screen Click 'OK' to exit " +
               "from it and continue. To cancel the operation and leave the analyzer " +
               "in the menu screen, click 'Cancel'. You may not be able to " +
               "perform measurements until you exit from the menu screen. ";
    } else {
        return 0;
    }
    if (!silent && ui::msgBox(text, ui::mb::OKCancel, host::kApplicationTitle) != ui::mb::OK) return -1;
    exitAnalyzerScreen(screen);
    return 0;
}

// Builds the command in replyBuffer and so overwrites the last reply; copy any words still needed
// before calling.
void exitAnalyzerScreen(int16_t screen) {
    ExchangeLock hold;
    replyBuffer[0] = screen;
    replyBuffer[1] = -1;
    sendCommand(59, 2, replyBuffer, analyzerPort());
    sendSyncCommand(analyzerPort());
}

// Both words come from one reply, copied out before another exchange can replace it. After a
// failed read both are -32768.
void readAnalyzerScreen(int16_t& screen, int16_t& second) {
    ExchangeLock hold;
    send(60);
    readReply(analyzerPort());
    screen = replyBuffer[0];
    second = replyBuffer[1];
}

bool FindInstrument() {
    ExchangeLock hold;
    auto& found = finderResults;
    try {
        const int16_t port = analyzerPort();
        // Closed first so that the open below starts afresh; the close's result is not examined,
        // as the port may not have been open.
        closeInstrumentPort(port);
        if (const LinkResultCode r = openAnalyzerPort(port, false); r != 0) {
            found.analyzerDescription = "No instrument found @ " + comText(port) + ". " + commErrorText(r);
            found.analyzerInstrumentIndex = instrument::None;
            identification.analyzerType = machine::None;
            return false;
        }
        const int16_t t = GetMachineType(port);
        identification.machineType = identification.analyzerType = t;
        // Identifies once more, because GetMachineType returns just a kind while the label needs
        // the version, type and sub-model words. It also answers -1 for type 1, which finderLabel
        // does recognise.
        if (sendCommand(kIdentifyCommand, 0, replyBuffer, port) != 0) {
            found.analyzerDescription = "No instrument found @ " + comText(port);
            found.analyzerInstrumentIndex = instrument::None;
            identification.analyzerType = machine::None;
            return false;
        }
        readReply(port);
        const FinderLabel label = finderLabel(identifyReply());
        found.analyzerDescription = label.label + "found @ " + comText(port);
        found.analyzerInstrumentIndex = label.index;
        // Without a type in the label, analyzerType keeps GetMachineType's answer: 108, for
        // example, has no label and stays 108, although the function returns false.
        if (label.type) identification.analyzerType = *label.type;
        return label.index != instrument::None;
    } catch (...) {
        host::showErrorMessage("FindInstrument_Error: ", false, 0);
        return false;
    }
}

// Works with a single identify exchange and records the kind in host::instrumentPorts, leaving the
// identification results to openAudiometerPort's callers. A fault returns false with no message,
// unlike FindInstrument.
bool FindAudiometer() {
    ExchangeLock hold;
    auto& found = finderResults;
    auto& ports = host::instrumentPorts;
    try {
        const int16_t port = ports.audiometerPort;
        closeInstrumentPort(port);
        if (const LinkResultCode r = openAudiometerPort(port, false); r != 0) {
            found.audiometerDescription = "No instrument found @ " + comText(port) + ". " + commErrorText(r);
            found.audiometerInstrumentIndex = instrument::None;
            ports.audiometerType = machine::None;
            return false;
        }
        if (sendCommand(kIdentifyCommand, 0, replyBuffer, port) != 0) {
            found.audiometerDescription = "No instrument found @ " + comText(port);
            found.audiometerInstrumentIndex = instrument::None;
            ports.audiometerType = machine::None;
            return false;
        }
        readReply(port);
        const FinderLabel label = finderLabel(identifyReply());
        if (label.named) {
            found.audiometerDescription = label.label + " found @ " + comText(port);
            found.audiometerInstrumentIndex = label.index;
            // Type 0 below version 2 is named but carries no type, so it is stored as -1.
            ports.audiometerType = label.type.value_or(machine::None);
        } else {
            found.audiometerDescription = "No instrument found @ " + comText(port);
            found.audiometerInstrumentIndex = instrument::None;
            ports.audiometerType = machine::None;
        }
        return found.audiometerInstrumentIndex != instrument::None;
    } catch (...) {
        return false;
    }
}

} // namespace zam::link
