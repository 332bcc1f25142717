/*
 * Asks the instrument on a port to identify itself and turns the reply into a machine code kept in
 * `identification`. Both entry points hold the ExchangeLock from opening the port until
 * replyBuffer is decoded, as another exchange would overwrite it. A port that does not open, a
 * refused send or an exception leaves machine::None and version -1.
 */
#include "link/identification.h"
#include "link/exchange_lock.h"

#include "host/error_report.h"
#include "link/ports.h"

namespace zam::link {

Identification identification;

IdentifyReply identifyReply(std::span<const int16_t, kRecordDataWords> words) { return {words[0], words[5], words[7]}; }

// Type 0 counts as an instrument only from version 2 up, and an MQ3 type with an MQ4 sub-model is
// reported as MQ4.
int16_t instrumentKind(const IdentifyReply& r) {
    if (r.type == machine::MQ3 && r.subModel == machine::MQ4) return machine::MQ4;
    if (r.type == 0 && r.version < 2) return machine::None;
    return r.type;
}

int16_t machineTypeOf(const IdentifyReply& r) {
    switch (const int16_t kind = instrumentKind(r)) {
    case machine::MQ2:
    case machine::MQ7:
    case machine::MQ8:
    case machine::TAX100:
    case machine::TAX102:
    case machine::TAX108:
    case machine::VORP:
    case machine::MQ3:
    case machine::MQ4: return kind;
    default: return machine::None;
    }
}

namespace {

int16_t nothingFound() {
    identification.machineType = machine::None;
    identification.machineVersion = -1;
    return machine::None;
}

int16_t decodeReply() {
    const IdentifyReply reply = identifyReply();
    const int16_t type = machineTypeOf(reply);
    identification.machineType = type;
    identification.machineVersion = type != machine::None ? reply.version : int16_t{-1};
    return type;
}

} // namespace

int16_t GetMachineType(int16_t port) {
    ExchangeLock hold;
    try {
        if (openInstrumentPort(port, 0, false) != 0) return nothingFound();
        if (sendCommand(kIdentifyCommand, 0, replyBuffer, port) != 0) return nothingFound();
        // The send above only shows that the port accepts the command; the reply is read after
        // this second one.
        sendCommand(kIdentifyCommand, 0, replyBuffer, port);
        readReply(port);
        return decodeReply();
    } catch (...) {
        // Recorded before the message, so no earlier machine type remains while it is shown.
        nothingFound();
        host::showErrorMessage("GetMachineType", false, 0);
        return machine::None;
    }
}

int16_t GetMachineTypeAudiometer(int16_t port) {
    ExchangeLock hold;
    try {
        if (openAudiometerPort(port, false) != 0) return nothingFound();
        if (sendCommand(kIdentifyCommand, 0, replyBuffer, port, false, 0, true) != 0) return nothingFound();
        if (readReply(port) != 0) return nothingFound();
        return decodeReply();
    } catch (...) {
        nothingFound();
        host::showErrorMessage("GetMachineTypeAudiometer", false, 0);
        return machine::None;
    }
}

} // namespace zam::link
