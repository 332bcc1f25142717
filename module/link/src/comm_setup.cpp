/*
 * Keeps the port, baud and poll choices of a setup form in step with the host settings, the INI
 * file and the instruments. A State holds list positions, not values: fillFrame turns settings
 * into positions, and writetoinifiles turns them back, separates clashing ports and saves the
 * result or restores the old settings. The check functions open a port, ask what answers and leave
 * a status text, while the poll functions read and set the analyzer's delay and holdoff. Exchanges
 * run under ExchangeLock, which nested calls may take again, because replyBuffer and
 * identification are shared.
 */
#include "link/comm_setup.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/port_search.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "runtime/files.h"
#include "ui/message_box.h"

#include <algorithm>

namespace zam::link::Ecomset {
namespace {

auto& ports() { return host::instrumentPorts; }
// Gives a reference into the settings, so assigning to the result moves the instrument to another
// port.
int16_t& portOf(int16_t index) { return index == kAnalyzer ? ports().analyzerPort : ports().audiometerPort; }
std::array<int32_t, 255>& bauds(int16_t index) {
    return index == kAnalyzer ? host::analyzerBaudRates : host::audiometerBaudRates;
}
// Ports count from 0 inside and from 1 on screen: port 2 is shown as COM 3.
std::string comNumber(int16_t port) { return std::to_string(port + 1); }

void message(const std::string& text) { ui::msgBox(text, ui::mb::OKOnly, host::kApplicationTitle); }

std::vector<Item> makeItems(std::initializer_list<int32_t> values) {
    std::vector<Item> items;
    for (int32_t v : values) items.push_back({std::to_string(v), v});
    return items;
}

// Returns the position, not the value: 70 in the poll delay list gives 3. A value that is not
// listed gives -1, which the frames use for no selection.
int16_t findItem(const std::vector<Item>& items, int32_t data) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return static_cast<int16_t>(i);
    return -1;
}

bool pollReadable(int16_t type) {
    return type == 0 || type == 35 || type == 40 || type == 135 || type == 7000 || type == 8000;
}
// Type 0 may be asked for its poll values but not given new ones.
bool pollSettable(int16_t type) { return type != 0 && pollReadable(type); }

// What answered on the analyzer port, by its code.
struct AnalyzerRow {
    int16_t type;
    const char* label;
    uint8_t index;
    // Goes to identification.analyzerType and can differ from `type`: 102 is recognised in the
    // table, yet gets machine::None here.
    int16_t analyzerType;
    // Decides whether checkAnalyzer reads the poll values at once. This is narrower than
    // pollReadable: 40 can be read on request but is not read during the check.
    bool readsPoll;
};
AnalyzerRow analyzerRow(int16_t t) {
    static const AnalyzerRow rows[] = {
        {0, "KORVA MQ2", instrument::MQ2, 0, false},
        {35, "KORVA MQ7", instrument::MQ7, 35, true},
        {40, "KORVA MQ8", instrument::MQ8, 40, false},
        {100, "KORVA Audiometer", instrument::Audiometer100, machine::None, false},
        {102, "KORVA Audiometer", instrument::Audiometer102, machine::None, false},
        {7000, "KORVA MQ3", instrument::MQ3, 7000, true},
        {8000, "KORVA MQ4", instrument::MQ4, 8000, true},
    };
    for (const auto& r : rows)
        if (r.type == t) return r;
    return {t, "No instrument ", instrument::None, machine::None, false};
}

// The status text of a search's outcome.
std::string searchText(int16_t result, int16_t port) {
    // Call this straight after the search: on success the model name comes from the machine type
    // that `identification` holds at that moment.
    if (result != 0) return commErrorText(result) + ". @ COM " + comNumber(port);
    return modelNameFromMachineType(identification.machineType) + " found @ COM " + comNumber(port);
}

// Delay goes first and holdoff second, the order in which getPollParameters reads them back.
// Callers hold the ExchangeLock so that both commands stay together.
void sendPollWords(int16_t delay, int16_t holdoff) {
    const int16_t port = ports().analyzerPort;
    std::array<int16_t, 2> words{delay, holdoff};
    sendCommand(kPollSetCommand, 2, words, port);
    sendSyncCommand(port);
}

// Opens the analyzer port and names what answers; false (after the message) when the port did
// not open or the analyzer cannot take the poll parameters.
bool analyzerTakesPollParameters() {
    const int16_t port = ports().analyzerPort;
    if (openAnalyzerPort(port, false) != 0) {
        message("KORVA Instrument communication is not established.");
        return false;
    }
    const int16_t t = GetMachineType(port);
    identification.machineType = t;
    if (!pollSettable(t)) {
        message("The Korva Analyzer connected to your computer does not support this operation");
        return false;
    }
    return true;
}

} // namespace

const std::vector<Item>& portItems() {
    // Position and data are the same number here: the entry for COM 1 is at 0 and carries 0.
    static const std::vector<Item> items = [] {
        std::vector<Item> v;
        for (int i = 0; i < kPortItems; ++i) v.push_back({"COM  - " + std::to_string(i + 1), i});
        return v;
    }();
    return items;
}

std::vector<Item> baudItems() {
    std::vector<Item> items;
    for (int32_t baud : host::baudRateList) items.push_back({std::to_string(baud), baud});
    return items;
}

const std::vector<Item>& pollDelayItems() {
    static const std::vector<Item> items = makeItems({40, 50, 60, 70, 80, 90, 100});
    return items;
}
const std::vector<Item>& pollHoldoffItems() {
    static const std::vector<Item> items = makeItems({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    return items;
}

void fillFrame(State& s, int16_t index) {
    host::SuppressControlEvents suppress;
    ExchangeLock hold;
    Frame& f = s.frames.at(size_t(index));
    f.filled = true;
    const int16_t port = portOf(index);
    f.port = findItem(portItems(), port);
    // The baud table is indexed by the port, so it is consulted only when the port is on the list.
    // A rate missing from the rate list also ends as -1.
    f.baud = f.port >= 0 ? findItem(baudItems(), bauds(index).at(size_t(port))) : -1;
}

void refillFrames(State& s) {
    fillFrame(s, kAnalyzer);
    fillFrame(s, kAudiometer);
}

void SerialPortsLoad(State& s) {
    s.loading = true;
    try {
        s.helpContext = 60;
        s.advancedOpen = false;
        refillFrames(s);
        s.autoBaud = host::autoBaudSearch;
    } catch (...) {
        host::showErrorMessage("SerialPortsLoad_Err: ", false, 0);
    }
    // Reached after a reported failure too; left true, the flag would make listChoice ignore every
    // later choice.
    s.loading = false;
}

void listChoice(State& s, int16_t index) {
    // Selections made by the program while it loads or refills the lists are not user choices and
    // must not be saved.
    if (host::moduleFlags.suppressControlEvents == -1 || s.loading) return;
    writetoinifiles(s, index);
}

bool writetoinifiles(State& s, int16_t index) {
    host::BusyPointer busy;
    ExchangeLock hold;
    // A write that fails changes nothing: the ports and bauds go back to these.
    const host::InstrumentPorts savedPorts = ports();
    const auto savedPortBauds = host::portBaudRates, savedAnalyzer = host::analyzerBaudRates,
               savedAudiometer = host::audiometerBaudRates;
    try {
        const Frame& f = s.frames.at(size_t(index));
        // With no port selected the instrument goes to port 0, shown as COM 1.
        const int16_t port = f.port >= 0 ? static_cast<int16_t>(portItems().at(size_t(f.port)).data) : int16_t{0};
        if (f.baud >= 0) {
            const int32_t baud = baudItems().at(size_t(f.baud)).data;
            host::portBaudRates.at(size_t(port)) = baud;
            bauds(index).at(size_t(port)) = baud;
        }
        portOf(index) = port;
        auto& p = ports();
        if (p.analyzerPort == p.audiometerPort) {
            const int16_t other = index == kAnalyzer ? kAudiometer : kAnalyzer;
            // A reference, so the step below changes the setting itself. The instrument just
            // chosen keeps its port and the other gives way: it goes up one, so 0 becomes 1, or
            // down one from the last listed port.
            int16_t& moved = portOf(other);
            if (moved + 1 < kPortItems) ++moved;
            else if (moved - 1 >= 0) --moved;
            fillFrame(s, other);
            if (index == kAudiometer)
                message("The Audiometer and analyzer cannot be assigned to the same COM port. The analyzer COM port has "
                        "been changed to COM " + comNumber(p.analyzerPort));
            else
                message("The Analyzer and audiometer cannot be assigned to the same COM port. The audiometer COM port "
                        "has been changed to COM " + comNumber(p.audiometerPort));
        }
        // Port values are written counting from 1, but the baud keys count from 0: an analyzer on
        // port 2 gives "Analyzer Port" 3 and the key "BaudRate2".
        const std::string a = std::to_string(p.analyzerPort), m = std::to_string(p.audiometerPort);
        const std::vector<host::IniSection> sections{
            {"Com Ports", {{"Analyzer Port", int16_t(p.analyzerPort + 1)}, {"Audiometer Port", int16_t(p.audiometerPort + 1)}}},
            {"BaudRates Analyzer", {{"BaudRate" + a, host::analyzerBaudRates.at(size_t(p.analyzerPort))}}},
            {"BaudRates Audiometer", {{"BaudRate" + m, host::audiometerBaudRates.at(size_t(p.audiometerPort))}}},
            {"BaudRates",
             {{"BaudRate" + a, host::portBaudRates.at(size_t(p.analyzerPort))},
              {"BaudRate" + m, host::portBaudRates.at(size_t(p.audiometerPort))}}},
        };
        // A refused write is raised so that it takes the same way back as the other failures.
        if (!host::writeINISections(host::iniFilePath, sections)) runtime::raisePathFileAccessError(host::iniFilePath);
        return true;
    } catch (...) {
        // The settings must be restored before refillFrames, which reads them to bring the lists
        // back.
        ports() = savedPorts;
        host::portBaudRates = savedPortBauds;
        host::analyzerBaudRates = savedAnalyzer;
        host::audiometerBaudRates = savedAudiometer;
        host::showErrorMessage("writetoinifiles_ERR: ", false, 0);
        try {
            refillFrames(s);
        } catch (...) {
        }
        return false;
    }
}

void autoBaudChkBox_Click(State& s, bool ticked) {
    try {
        // The file comes first: if it cannot be written, host::autoBaudSearch still has the old
        // value and the catch puts the tick box back to it.
        if (!host::writeINIValue(host::iniFilePath, "Korva Communication", "AutoBaudSearch", ticked))
            runtime::raisePathFileAccessError(host::iniFilePath);
        ExchangeLock hold;
        host::autoBaudSearch = ticked;
        s.autoBaud = ticked;
    } catch (...) {
        s.autoBaud = host::autoBaudSearch;
        host::showErrorMessage("autoBaudChkBox_Click_ERR: ", false, 0);
    }
}

void checkAudiometerStep(State& s) {
    if (!s.autoBaud) {
        checkAudiometer(s);
        return;
    }
    ExchangeLock hold;
    host::audiometerBaudRates.at(size_t(ports().audiometerPort)) = 9600;
    const int16_t r = startSearchingComPortAudiometer();
    // The port is read again because the search may have changed it.
    s.frames[kAudiometer].status = searchText(r, ports().audiometerPort);
    // A search that lands on the analyzer's port moves the analyzer (a VORP answers both).
    if (ports().analyzerPort == ports().audiometerPort) {
        // The frame must take the found port first. writetoinifiles works from the frame's
        // selection and would otherwise put the old port back.
        fillFrame(s, kAudiometer);
        writetoinifiles(s, kAudiometer);
    }
}

void checkAnalyzerStep(State& s) {
    if (!s.autoBaud) {
        checkAnalyzer(s);
        return;
    }
    ExchangeLock hold;
    host::analyzerBaudRates.at(size_t(ports().analyzerPort)) = 9600;
    const int16_t r = startSearchingComPortAnalyzer();
    s.frames[kAnalyzer].status = searchText(r, ports().analyzerPort);
    // The mirror case: the analyzer keeps the shared port and writetoinifiles moves the
    // audiometer.
    if (ports().analyzerPort == ports().audiometerPort) {
        fillFrame(s, kAnalyzer);
        writetoinifiles(s, kAnalyzer);
    }
}

void checkAudiometer(State& s) {
    host::BusyPointer busy;
    try {
        ExchangeLock hold;
        auto& p = ports();
        auto& found = finderResults;
        const int16_t port = p.audiometerPort;
        closeInstrumentPort(port);
        const LinkResultCode opened = openAudiometerPort(port, false);
        if (opened != 0) {
            p.audiometerType = machine::None;
            const std::string text = commErrorText(opened) + " @ COM " + comNumber(port);
            ui::msgBox("KORVA Audiometer connection: " + text, ui::mb::OKOnly, host::moduleTitle);
            s.frames[kAudiometer].status = text;
            return;
        }
        const bool answered = sendCommand(kIdentifyCommand, 0, replyBuffer, port) == 0 && readReply(port) == 0;
        const std::string baud = " at Baud Rate " + std::to_string(host::audiometerBaudRates.at(size_t(port)));
        // A reply can arrive and still mean that nothing is there: 1 in word 0 with 0 in word 5
        // counts as nothing, while 2 with 0 goes on to FindAudiometer.
        const bool nothing = answered && replyBuffer[0] < 2 && replyBuffer[5] == 0;
        if (!answered || nothing) {
            // The baud rate is named only if something replied at it.
            const std::string text = "No instrument found @ COM " + comNumber(port) + (nothing ? baud : "");
            p.audiometerType = machine::None;
            found.audiometerDescription = text;
            found.audiometerInstrumentIndex = instrument::None;
            s.frames[kAudiometer].status = text;
            message(text);
            return;
        }
        // The two state queries of the TAX listening loop; their replies are not used.
        if (sendCommand(0x1007, 0, replyBuffer, port) == 0 && readReply(port) == 0 && replyBuffer[0] > 0)
            if (sendCommand(0x1006, 0, replyBuffer, port) == 0) readReply(port);
        FindAudiometer();
        s.frames[kAudiometer].status = found.audiometerDescription;
        message(found.audiometerDescription + baud);
    } catch (...) {
        host::showErrorMessage("checkAudiometer_Error: ", false, 0);
    }
}

void checkAnalyzer(State& s) {
    host::BusyPointer busy;
    try {
        ExchangeLock hold;
        const int16_t port = ports().analyzerPort;
        closeInstrumentPort(port);
        const LinkResultCode opened = openAnalyzerPort(port, false);
        if (opened != 0) {
            const std::string text = commErrorText(opened) + " @ COM " + comNumber(port);
            s.frames[kAnalyzer].status = text;
            ui::msgBox(text, ui::mb::OKOnly, host::moduleTitle);
            finderResults.analyzerInstrumentIndex = instrument::None;
            return;
        }
        const int16_t t = GetMachineType(port);
        identification.machineType = t;
        const AnalyzerRow row = analyzerRow(t);
        finderResults.analyzerInstrumentIndex = row.index;
        identification.analyzerType = row.analyzerType;
        // Uses the same port and takes the ExchangeLock a second time, which the recursive mutex
        // allows.
        if (row.readsPoll) showPollParameters(s);
        finderResults.analyzerDescription = row.label;
        const std::string text = std::string(row.label) + " found @ COM " + comNumber(port);
        s.frames[kAnalyzer].status = text;
        message(text + " at Baud Rate " + std::to_string(host::analyzerBaudRates.at(size_t(port))));
    } catch (...) {
        host::showErrorMessage("checkAnalyzer_ERR: ", false, 0);
    }
}

void cmdAdvancedSettings_Click(State& s) {
    if (!s.advancedOpen) displayPollData(s);
    else s.advancedOpen = false;
}

void displayPollData(State& s) {
    s.advancedOpen = true;
    try {
        showPollParameters(s);
    } catch (...) {
        host::showErrorMessage("displayPollData_ERR: ", false, 0);
    }
}

void getPollParameters(int16_t& delay, int16_t& holdoff) {
    // Preset so that both early returns below report no value instead of the caller's old numbers.
    delay = holdoff = kNoPollValue;
    ExchangeLock hold;
    const int16_t port = ports().analyzerPort;
    if (openAnalyzerPort(port, false) != 0) return;
    const int16_t t = GetMachineType(port);
    identification.machineType = t;
    if (!pollReadable(t)) return;
    sendCommand(kPollReadCommand, 0, replyBuffer, port);
    readReply(port);
    // The read needs no result test: readReply fills the buffer with kNoValue when it fails, and
    // that becomes kNoPollValue here.
    delay = replyBuffer[0] == kNoValue ? kNoPollValue : replyBuffer[0];
    holdoff = replyBuffer[1] == kNoValue ? kNoPollValue : replyBuffer[1];
}

void showPollParameters(State& s) {
    host::BusyPointer busy;
    int16_t delay = 0, holdoff = 0;
    getPollParameters(delay, holdoff);
    // Three outcomes: no value clears the selection, a listed value selects its position, and an
    // unlisted one leaves the selection as it was. A delay of 70 selects 3; 45 changes nothing.
    auto select = [](int16_t& selected, const std::vector<Item>& items, int16_t value) {
        if (value == kNoPollValue) selected = -1;
        else if (const int16_t i = findItem(items, value); i >= 0) selected = i;
    };
    select(s.pollDelay, pollDelayItems(), delay);
    select(s.pollHoldoff, pollHoldoffItems(), holdoff);
}

bool canSetPollParameters(const State& s) { return s.pollDelay >= 0 && s.pollHoldoff >= 0; }

void setPollParameters(State& s) {
    try {
        // A list without a selection would send -32768 to the analyzer.
        if (!canSetPollParameters(s)) return;
        {
            // The inner block ends the lock and the busy pointer before showPollParameters takes
            // its own.
            host::BusyPointer busy;
            ExchangeLock hold;
            if (!analyzerTakesPollParameters()) return;
            // Positions become values here: delay position 3 and holdoff position 1 send 70 and
            // 20.
            sendPollWords(static_cast<int16_t>(pollDelayItems().at(size_t(s.pollDelay)).data),
                          static_cast<int16_t>(pollHoldoffItems().at(size_t(s.pollHoldoff)).data));
        }
        // Read back so that the lists follow what the analyzer reports, not what was sent.
        showPollParameters(s);
    } catch (...) {
        host::showErrorMessage("setPollParameters_ERR: ", false, 0);
    }
}

void setDefaultPollParameters(State& s) {
    try {
        {
            host::BusyPointer busy;
            ExchangeLock hold;
            if (!analyzerTakesPollParameters()) return;
            // The lists need no selection for this; they are brought up to date by the read that
            // follows.
            sendPollWords(kDefaultPollDelay, kDefaultPollHoldoff);
        }
        showPollParameters(s);
    } catch (...) {
        host::showErrorMessage("setDefaultPollParameters_ERR: ", false, 0);
    }
}

void ResetDevice(int16_t port) {
    try {
        host::BusyPointer busy;
        ExchangeLock hold;
        closeInstrumentPort(port);
        // The result is not tested, so the last close follows even when the port did not open.
        openInstrumentPort(port);
        closeInstrumentPort(port);
    } catch (...) {
        host::showErrorMessage("ResetDevice_Error: ", false, 0);
    }
}
void ResetAnalyzerDevice() { ResetDevice(ports().analyzerPort); }
void ResetAudiometerDevice() { ResetDevice(ports().audiometerPort); }

// The two lists are matched by position and must keep the same length and order. An unknown code
// gives 0.
int32_t baudFromLineCode(int32_t code) {
    for (size_t i = 0; i < host::baudCodeList.size(); ++i)
        if (host::baudCodeList[i] == code) return host::baudRateList[i];
    return 0;
}

void unload(State& s) {
    // Saving must come before the frames are cleared: with `port` at -1, writetoinifiles would
    // store port 0 for the instrument.
    writetoinifiles(s, kAnalyzer);
    writetoinifiles(s, kAudiometer);
    for (auto& f : s.frames) {
        f.filled = false;
        f.port = -1;
    }
}

} // namespace zam::link::Ecomset
