/*
 * Checks whether the audiometer and the analyzer answer on their serial ports and tells the user
 * the outcome. Each check holds the exchange lock from start to end and shows the busy pointer.
 * With the automatic baud search on, the first two checks set a starting rate and leave the work
 * to the port search; otherwise they close the port, reopen it and identify the instrument. The
 * third check sends the identify command itself and has a text rule judge the reply. Results go
 * into the shared port and finder records, and exceptions end inside each function.
 */
#include "window/instrument_commands.h"

#include "window/window_rules.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/port_search.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "ui/message_box.h"

#include <array>

namespace zam::window {

void checkAudiometerConnection(InstrumentCommandHost& host) {
    link::ExchangeLock hold; // the ports and the identification are the listening thread's too
    auto& ports = host::instrumentPorts;
    // The busy pointer is popped on every path, so the text and graph pointers come back.
    host::BusyPointer busy;
    try {
        host.doEvents();
        if (host::autoBaudSearch) {
            host::audiometerBaudRates.at(size_t(ports.audiometerPort)) = host::baudRateList[2];
            link::startSearchingComPortAudiometer();
        } else {
            link::closeInstrumentPort(ports.audiometerPort);
            // 0 means the port opened; any other value is a code that commErrorText turns into the
            // description shown below.
            const auto result = link::openAudiometerPort(ports.audiometerPort, false);
            if (result == 0) {
                link::FindAudiometer();
            } else {
                link::finderResults.audiometerInstrumentIndex = link::instrument::None;
                link::finderResults.audiometerDescription = link::commErrorText(result);
                ports.audiometerType = -1;
            }
            ui::msgBox("KORVA Audiometer Connection: " + link::finderResults.audiometerDescription + ". ",
                       ui::mb::OKOnly, host::moduleTitle);
        }
        // The type found decides the page: a VORP gets the client's data before its tab is shown,
        // 100 and 102 lead to the first tab, and any other type leaves the current tab alone.
        if (ports.audiometerType == link::machine::VORP) {
            host.sendClientInfoToVORP();
            host.selectTab(6);
        } else if (ports.audiometerType == 100 || ports.audiometerType == 102) {
            host.selectTab(0);
        }
    } catch (...) {
        // Ends without a message.
    }
}

void DSLCheckAnalyzer(InstrumentCommandHost& host) {
    link::ExchangeLock hold;
    auto& ports = host::instrumentPorts;
    auto& found = link::finderResults;
    try {
        // Declared inside the try, so the pointer is restored before the handler below shows its
        // message.
        host::BusyPointer busy;
        host.doEvents();
        if (host::autoBaudSearch) {
            host::analyzerBaudRates.at(size_t(ports.analyzerPort)) = host::baudRateList[2];
            link::startSearchingComPortAnalyzer();
            return;
        }
        link::closeInstrumentPort(ports.analyzerPort);
        const auto result = link::openAnalyzerPort(ports.analyzerPort, false);
        if (result == 0) {
            link::FindInstrument();
            ui::msgBox("Hearing Aid Analyzer: " + found.analyzerDescription + ". ", ui::mb::OKOnly, host::moduleTitle);
        } else {
            link::identification.analyzerType = -1;
            found.analyzerInstrumentIndex = link::instrument::None;
            found.analyzerDescription = link::commErrorText(result);
            ui::msgBox("KORVA Analyzer Connection: " + found.analyzerDescription, ui::mb::OKOnly, host::moduleTitle);
        }
    } catch (...) {
        host::showErrorMessage("DSLCheckAnalyzer_Error: ", true, 0);
    }
}

void AudComCont1() {
    link::ExchangeLock hold;
    auto& ports = host::instrumentPorts;
    try {
        host::BusyPointer busy;
        // Read once, so closing, opening, sending and reading all use the same port.
        const int16_t port = ports.audiometerPort;
        link::closeInstrumentPort(port);
        AudComResult r;
        if (link::openAudiometerPort(port, false) != 0) {
            r = audComCont1Text(true, 0, 0, 0, port);
        } else {
            const auto sent = link::sendCommand(link::kIdentifyCommand, 0, {}, port);
            if (sent > 0) {
                // A positive result is passed on as an error code, with zeros for the reply bytes,
                // and no reply is read.
                r = audComCont1Text(false, sent, 0, 0, port);
            } else {
                link::sendCommand(link::kIdentifyCommand, 0, {}, port);
                link::readReply(port);
                const link::ReplyBuffer reply = link::replyBuffer;
                r = audComCont1Text(false, sent, reply[0], reply[5], port);
            }
        }
        // Stored before the message box, which waits for the user, so the new type is already in
        // place while the text is on screen.
        ports.audiometerType = r.audiometerType;
        ui::msgBox(r.text, ui::mb::OKOnly | ui::mb::Exclamation, "Serial Communication");
    } catch (...) {
        host::showErrorMessage("AudComCont1_Error: An error occured while checking for the audiometer. ", false, 0);
    }
}

} // namespace zam::window
