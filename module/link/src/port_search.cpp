/*
 * Finds the COM port of an audiometer or an analyzer by opening ports and asking what answers. One
 * set of functions serves both kinds, and a Side binds it to the settings, tables and callbacks of
 * one of them. Control runs from searchSide through scan and tryPort to identify, and the result
 * code travels back the same way, with 0 for a hit. Ports are counted from 0 inside and from 1 as
 * COM numbers, so COM4 is port 3. A hit updates the live settings first and the settings file
 * after that.
 */
#include "link/port_search.h"
#include "link/exchange_lock.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"
#include "ui/pointer.h"

#include <string>

namespace zam::link {
namespace {

// What tells the two sides apart.
struct Side {
    // Part of the settings keys, so another wording would no longer find the stored port.
    const char* name;         // "Audiometer" / "Analyzer", in the keys and the report
    int16_t& port;            // the side's port
    int16_t& otherPort;       // the other side's, left open by the search
    std::array<int32_t, 255>& bauds;
    // Set by openSide in ports.cpp for the port being opened; searchSide reads the found port from
    // it.
    int16_t& lastScanPort;
    int16_t& type;            // audiometerType / analyzerType
    LinkResultCode (*open)(int16_t, bool);
    int32_t (*realBaud)(int16_t);
    // Turns a machine type into Found or a reason for refusal, as seen from this side.
    int16_t (*code)(int16_t);
};

// The reference members bind to the global settings, so writing through a const Side still changes
// them.
Side audiometerSide() {
    return {"Audiometer", host::instrumentPorts.audiometerPort, host::instrumentPorts.analyzerPort,
            host::audiometerBaudRates, scanState.lastAudiometerScanPort, host::instrumentPorts.audiometerType,
            openAudiometerPort, getRealBaudRateAudiometer, audiometerSearchCode};
}

Side analyzerSide() {
    return {"Analyzer", host::instrumentPorts.analyzerPort, host::instrumentPorts.audiometerPort,
            host::analyzerBaudRates, scanState.lastAnalyzerScanPort, identification.analyzerType,
            openAnalyzerPort, getRealBaudRateAnalyzer, analyzerSearchCode};
}

int16_t identify(const Side& side, int16_t port) {
    ExchangeLock hold;
    LinkResultCode r = 0;
    // Sends the identify command up to three times and leaves the loop early when the status check
    // returns 0.
    for (int send = 0; send < 3; ++send) {
        r = sendCommand(kIdentifyCommand, 0, replyBuffer, port, false, 5000);
        if (isReplyStatusOk(r) == 0) break;
    }
    if (r != 0) {
        // Clears what an earlier instrument left behind, so that its type and version are not
        // taken for this port's.
        identification.machineType = identification.machineVersion = side.type = machine::None;
        return search::NoInstrument;
    }
    readReply(port);
    const IdentifyReply reply = identifyReply();
    const int16_t type = machineTypeOf(reply);
    identification.machineType = side.type = type;
    // An unrecognised type gets version -1, which keeps it below the minimum version checks,
    // whatever the reply said.
    identification.machineVersion = type == machine::None ? int16_t{-1} : reply.version;
    return side.code(type);
}

int16_t tryPort(const Side& side, int16_t port) {
    ExchangeLock hold;
    // The true asks for automatic baud detection, which openSide carries out when
    // host::autoBaudSearch is set as well.
    const LinkResultCode opened = side.open(port, true);
    if (opened != 0) {
        closeInstrumentPort(port);
        // Here the result is the driver's code for the open; further down it is a search code.
        // Callers must expect both kinds.
        return opened;
    }
    const int16_t r = identify(side, port);
    // A port without the wanted kind would keep its two threads polling for nothing; the other
    // side's port is in use by that side.
    if (r != search::Found && port != side.otherPort) closeInstrumentPort(port);
    return r;
}

// In automatic mode comPort moves on by reference and wraps after lastPort. With lastPort 255,
// passes 2 and a start at COM4, it tries 4 to 255, then 1 to 3, then the same round again, 510
// attempts at most. On a hit comPort stays at the COM number found.
int16_t scan(const Side& side, bool automatic, int16_t& comPort, int16_t lastPort, int16_t passes) {
    ExchangeLock hold;
    int16_t r = search::NoInstrument;
    if (automatic) {
        const int attempts = lastPort * passes;
        for (int i = 0; i < attempts; ++i) {
            r = tryPort(side, static_cast<int16_t>(comPort - 1));
            if (r == 0) break;
            if (++comPort > lastPort) comPort = 1;
        }
    } else {
        // Without automatic mode the one port is tried passes + 1 times, so 2 passes give three
        // attempts; 0 and -1 end the loop early.
        for (int i = 0; i < passes + 1; ++i) {
            r = tryPort(side, static_cast<int16_t>(comPort - 1));
            if (r == 0 || r == -1) break;
        }
    }
    return r;
}

// The stored COM number to start from; a missing, empty, non-numeric or out-of-range entry
// starts at COM1.
int16_t storedComNumber(const char* key) {
    const std::string text = host::iniText(host::readINIValue(host::iniFilePath, "Com Ports", key));
    try {
        if (!runtime::isNumeric(text)) return 1;
        const int16_t n = runtime::toInteger(text);
        // COM1 to COM255 correspond to ports 0 to 254, exactly the indexes of the 255-entry baud
        // tables.
        return n < 1 || n > 255 ? int16_t{1} : n;
    } catch (...) {
        return 1;
    }
}

int16_t searchSide(const Side& side) {
    ExchangeLock hold;
    ui::pointerDisplay().set(ui::pointer::Hourglass);
    int16_t comPort = host::autoBaudSearch ? storedComNumber((std::string(side.name) + " Port").c_str())
                                           : static_cast<int16_t>(side.port + 1);
    // A stored port below 0 would give a COM number below 1; the search then starts at COM1.
    if (comPort < 1) comPort = 1;
    side.lastScanPort = static_cast<int16_t>(comPort - 1);
    const int16_t r = scan(side, host::autoBaudSearch, comPort, 255, 2);
    if (r == 0) {
        // The last port opened is the one that answered, because scan stops at the hit.
        const int16_t port = side.lastScanPort;
        side.port = port;
        // Asks the driver for the baud actually in use, since automatic detection may have settled
        // on another than the stored one.
        const int32_t baud = side.realBaud(port);
        side.bauds[port] = baud;
        // The key carries the port index, the port entry the COM number: a find on COM4 writes 4
        // as the port and its baud under BaudRate3.
        const std::string baudKey = "BaudRate" + std::to_string(port);
        // One replacement of the file: the port and its baud are stored together or not at all.
        // Start-up reads the side's baud from its own section.
        const bool written = host::writeINISections(
            host::iniFilePath, {{"Com Ports", {{std::string(side.name) + " Port", static_cast<int16_t>(port + 1)}}},
                                {"BaudRates", {{baudKey, baud}}},
                                {std::string("BaudRates ") + side.name, {{baudKey, baud}}}});
        // The instrument is found all the same; the user learns that the next start will not know it.
        if (!written) host::reportFailedSettingsWrite("searchComPort" + std::string(side.name) + "_ERR: ");
    }
    // Not reached when something above throws; the two startSearching wrappers at the end of the
    // file restore the arrow in that case.
    ui::pointerDisplay().set(ui::pointer::Arrow);
    return r;
}

int16_t startSearching(const Side& side) {
    ExchangeLock hold;
    const int16_t r = searchSide(side);
    if (r == 0) {
        // searchSide has already stored the found port and its baud, so the message can read both
        // from the side.
        const int16_t port = side.port;
        ui::msgBox(std::string(side.name) + ": " + modelNameFromMachineType(identification.machineType) +
                       " found @ COM " + std::to_string(port + 1) + " at baudrate: " + std::to_string(side.bauds[port]),
                   ui::mb::OKOnly, host::kApplicationTitle);
    } else {
        ui::msgBox(commErrorText(r), ui::mb::Exclamation, host::kApplicationTitle);
    }
    return r;
}

} // namespace

// A VORP is accepted here and by analyzerSearchCode too, so either search may claim the port it is
// on.
int16_t audiometerSearchCode(int16_t type) {
    switch (type) {
    case machine::TAX100:
    case machine::TAX102:
    case machine::VORP: return search::Found;
    case machine::MQ2:
    case machine::MQ7:
    case machine::MQ8:
    case machine::MQ3:
    case machine::MQ4: return search::AnalyzerWhereAudiometerWanted;
    default: return search::NoInstrument; // 108 and anything unknown
    }
}

int16_t analyzerSearchCode(int16_t type) {
    switch (type) {
    case machine::TAX100:
    case machine::TAX102:
    case machine::TAX108: return search::AudiometerWhereAnalyzerWanted;
    case machine::VORP:
    case machine::MQ2:
    case machine::MQ7:
    case machine::MQ8:
    case machine::MQ3:
    case machine::MQ4: return search::Found;
    default: return search::NoInstrument;
    }
}

int16_t identifyInstrumentAudiometer(int16_t portIndex) { return identify(audiometerSide(), portIndex); }
int16_t identifyInstrumentAnalyzer(int16_t portIndex) { return identify(analyzerSide(), portIndex); }
int16_t tryComPortAudiometer(int16_t portIndex) { return tryPort(audiometerSide(), portIndex); }
int16_t tryComPortAnalyzer(int16_t portIndex) { return tryPort(analyzerSide(), portIndex); }

int16_t scanComPortsAudiometer(bool automatic, int16_t& comPort, int16_t lastPort, int16_t passes) {
    return scan(audiometerSide(), automatic, comPort, lastPort, passes);
}

int16_t scanComPortsAnalyzer(bool automatic, int16_t& comPort, int16_t lastPort, int16_t passes) {
    return scan(analyzerSide(), automatic, comPort, lastPort, passes);
}

int16_t searchComPortAudiometer() { return searchSide(audiometerSide()); }
int16_t searchComPortAnalyzer() { return searchSide(analyzerSide()); }

int16_t startSearchingComPortAudiometer() {
    try {
        return startSearching(audiometerSide());
    } catch (...) {
        // An exception may have left the hourglass that searchSide set.
        ui::pointerDisplay().set(ui::pointer::Arrow);
        return search::NoInstrument;
    }
}

int16_t startSearchingComPortAnalyzer() {
    try {
        return startSearching(analyzerSide());
    } catch (...) {
        ui::pointerDisplay().set(ui::pointer::Arrow);
        host::showErrorMessage("startSearchingComPortAnalyzer: ", false, 0);
        return search::NoInstrument;
    }
}

} // namespace zam::link
