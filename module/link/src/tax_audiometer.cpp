/*
 * Controls an audiometer by reading its register block, changing some words and writing the block
 * back. readModifyWrite does this for starting and stopping a stimulus, for talk-forward and for
 * release; word 0 holds the switches of both channels, so changes there must spare the other
 * channel's bits. Connection checks go through the identify command and record their outcome in
 * the host settings. The panel choices live in taxPanelSettings, which is loaded from and saved to
 * the settings file and read when a stimulus starts.
 */
#include "link/tax_audiometer.h"
#include "link/exchange_lock.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "runtime/files.h"
#include "runtime/numbers.h"

#include <algorithm>
#include <functional>

namespace zam::link {

// Shared by the load and save functions at the end of the file and by presentAudiometerStimulus,
// which uses the values current at the time of the call.
TaxPanelSettings taxPanelSettings;

namespace {

constexpr const char* kPanelSection = "Audiometer Control Panel";

int16_t audiometerPort() { return host::instrumentPorts.audiometerPort; }

struct IdentityAnswer {
    // False by default, so returning {} reports a failed exchange.
    bool answered = false;
    IdentifyReply reply;
};

// The identify exchange of the checks: answered only when the send and the read both succeed.
IdentityAnswer readIdentity() {
    const int16_t port = audiometerPort();
    if (sendCommand(kIdentifyCommand, 0, replyBuffer, port) != 0) return {};
    if (readReply(port) != 0) return {};
    return {true, identifyReply()};
}

// Type 0 alone is not enough, since modelNameFromMachineType gives it a model name; the version
// must be 0 or 1 or lower as well.
bool isNoInstrument(const IdentifyReply& r) { return r.version <= 1 && r.type == 0; }

// A type already known to fit settles the matter without any exchange. Otherwise the port is
// opened at its stored baud and the instrument is asked; withVorp decides whether a VORP counts.
bool connectedCheck(bool withVorp) {
    ExchangeLock hold;
    auto& ports = host::instrumentPorts;
    bool result = false;
    try {
        host::BusyPointer busy;
        const int16_t known = ports.audiometerType;
        if (known == machine::TAX100 || known == machine::TAX102 || (withVorp && known == machine::VORP)) {
            result = true;
        } else if (openAudiometerPort(audiometerPort(), false) == 0) {
            const IdentityAnswer id = readIdentity();
            if (id.answered) {
                const int16_t t = id.reply.type;
                // From version 2 on the type must be one of the listed ones and is then
                // remembered. Below that, a type other than 0 is enough, and the stored type stays
                // as it was.
                if (id.reply.version >= 2) {
                    result = t == machine::TAX100 || t == machine::TAX102 || t == machine::TAX108 ||
                             (withVorp && t == machine::VORP);
                    if (result) ports.audiometerType = t;
                } else {
                    result = t != 0;
                }
            }
        }
    } catch (...) {
        result = false;
    }
    // Both public checks write this flag, so it holds the answer of whichever ran last.
    host::audiometerSettings.audiometerConnected = result;
    return result;
}

// A change's result as one code: the read's when it failed, else the write's.
LinkResultCode resultOf(const RegisterChange& c) { return c.read != 0 ? c.read : c.write; }

// Works on the unsigned pattern, because bit 15 is the sign bit of the register word. Setting
// 0x8180 in 0x0001 gives 0x8181, and clearing 0x0100 from that gives 0x8081; bits outside the mask
// stay as they were.
void setMask(int16_t& reg, uint16_t mask, bool on) {
    const auto v = static_cast<uint16_t>(reg);
    reg = static_cast<int16_t>(on ? (v | mask) : (v & ~mask));
}

// Here the mask names the bits to keep, the reverse of clearing with setMask.
void andMask(int16_t& reg, uint16_t mask) { reg = static_cast<int16_t>(static_cast<uint16_t>(reg) & mask); }

void stimulusDone() {
    ExchangeLock hold;
    sendCommand(kTaxStimulusDone, 0, replyBuffer, audiometerPort());
    readReply(audiometerPort());
}

} // namespace

// The lock spans read, change and write, so another exchange under it cannot slip in and have its
// change overwritten by this older copy. When the read fails, change is not called and nothing is
// written.
RegisterChange readModifyWrite(const std::function<void(AudiometerRegisterBlock&)>& change) {
    ExchangeLock hold;
    const int16_t port = audiometerPort();
    RegisterChange result;
    result.read = sendCommand(kReadRegisters, 0, replyBuffer, port);
    if (result.read == 0) result.read = readReply(port);
    if (result.read != 0) return result;
    AudiometerRegisterBlock regs;
    // Works on a copy, because replyBuffer is shared with the other exchanges.
    std::copy_n(replyBuffer.begin(), regs.size(), regs.begin());
    change(regs);
    result.write = sendCommand(kWriteRegisters, static_cast<int16_t>(regs.size()), regs, port);
    // Means that the write was attempted; whether it succeeded is in result.write.
    result.sent = true;
    return result;
}

bool checkAudiometer() {
    ExchangeLock hold;
    auto& ports = host::instrumentPorts;
    try {
        host::PushBusyPointer();
        const int16_t port = audiometerPort();
        bool result = false;
        // Starts from a freshly opened port, where connectedCheck may rely on the stored type.
        closeInstrumentPort(port);
        if (openAudiometerPort(port, false) != 0) {
            ports.audiometerType = machine::None;
        } else {
            // The outcome of this first identify is not looked at; the answer that counts comes
            // from readIdentity.
            sendCommand(kIdentifyCommand, 0, replyBuffer, port);
            const IdentityAnswer id = readIdentity();
            if (!id.answered || isNoInstrument(id.reply)) {
                ports.audiometerType = machine::None;
            } else {
                const int16_t t = GetMachineTypeAudiometer(port);
                identification.machineType = ports.audiometerType = t;
                result = t == machine::TAX100 || t == machine::TAX102 || t == machine::VORP;
            }
        }
        host::PopPointer();
        host::audiometerSettings.audiometerConnected = result;
        return result;
    } catch (...) {
        host::audiometerSettings.audiometerConnected = false;
        host::showErrorMessage("checkAudiometer_Error: ", false, 0);
        return false;
    }
}

bool isTAXAudiometerConnected() { return connectedCheck(false); }
bool isAudiometerConnected() { return connectedCheck(true); }

LinkResultCode presentAudiometerStimulus(int32_t frequency, float level, int16_t channel) {
    ExchangeLock hold;
    if (!isTAXAudiometerConnected()) return kNoAudiometerAnswer;
    const auto& panel = taxPanelSettings;
    const int16_t freq = runtime::checkedInteger(frequency);
    // A level of 42.5 becomes 4250. Both conversions come before the exchange, so a value that
    // makes them throw leaves the registers untouched.
    const int16_t centiBel = runtime::toInteger(static_cast<double>(level) * 100.0);
    return resultOf(readModifyWrite([&](AudiometerRegisterBlock& r) {
        // Channel 0 is right, any other value left. Word 0 changes through masks, so an active
        // tone on the other channel keeps its on bit.
        const bool right = channel == 0;
        // Both computer-control bits and the channel's on bit.
        setMask(r[0], right ? 0x8180 : 0x8081, true);
        // The right channel fills words 8 to 12, the left 2 to 6, in the same order: frequency,
        // level, source, destination, simulator.
        const size_t base = right ? 8 : 2;
        r[base] = freq;
        r[base + 1] = centiBel;
        r[base + 2] = runtime::checkedInteger(right ? panel.panelInputSourceR : panel.panelInputSourceL);
        r[base + 3] = runtime::checkedInteger(right ? panel.panelOutputDestinationR : panel.panelOutputDestinationL);
        r[base + 4] = runtime::checkedInteger(right ? panel.panelSimulatorSelectionR : panel.panelSimulatorSelectionL);
        // Set or cleared according to the panel, so an option from an earlier stimulus does not
        // linger.
        setMask(r[0], r0::OutputReverse, panel.panelOutputReverse);
        setMask(r[0], r0::Pulsed, panel.panelPulsed);
        setMask(r[0], r0::Warble, panel.panelWarble);
    }));
}

LinkResultCode stopAudiometerStimulusR() {
    ExchangeLock hold;
    const RegisterChange c = readModifyWrite([](AudiometerRegisterBlock& r) { setMask(r[0], r0::RightOn, false); });
    // Sent only after a write was attempted; after a failed read the registers have not been
    // changed.
    if (c.sent) stimulusDone();
    return resultOf(c);
}

LinkResultCode stopAudiometerStimulusL() {
    ExchangeLock hold;
    const RegisterChange c = readModifyWrite([](AudiometerRegisterBlock& r) { setMask(r[0], r0::LeftOn, false); });
    if (c.sent) stimulusDone();
    return resultOf(c);
}

void startTalkForward() {
    ExchangeLock hold;
    if (!isTAXAudiometerConnected()) return;
    // 0x8989 contains the two control bits (0x8080) and the on bits of both channels (0x0101).
    readModifyWrite([](AudiometerRegisterBlock& r) { setMask(r[0], 0x8989, true); });
}

void stopTalkForward() {
    ExchangeLock hold;
    if (!isTAXAudiometerConnected()) return;
    if (readModifyWrite([](AudiometerRegisterBlock& r) {
            // Keeps computer control (0x8080) while 0xFEFE switches both channels off (0x0101).
            // Control is given up last, by releaseAudiometer, after the done command.
            setMask(r[0], 0x8080, true);
            andMask(r[0], 0xFEFE);
        }).sent)
        stimulusDone();
    releaseAudiometer();
}

void releaseAudiometer() {
    ExchangeLock hold;
    try {
        // 0x7E7E clears 0x8181: the two control bits and both on bits. An exception is swallowed,
        // so a release at the end of other work cannot interrupt its caller.
        readModifyWrite([](AudiometerRegisterBlock& r) { andMask(r[0], 0x7E7E); });
    } catch (...) {
    }
}

// A missing key yields the default given here, which is 1 for the output destinations and 0 or
// false for the rest. Fields are filled one by one, so after an exception the earlier ones are new
// and the later ones unchanged.
void getAUDControlPanelFromRegistery() {
    auto& p = taxPanelSettings;
    const std::string& ini = host::iniFilePath;
    try {
        auto readLong = [&](const char* key, int32_t def) {
            return host::iniLong(host::readINIValue(ini, kPanelSection, key, def));
        };
        auto readBool = [&](const char* key) { return host::iniBool(host::readINIValue(ini, kPanelSection, key, false)); };
        p.panelInputSourceL = readLong("Left InputSource", 0);
        p.panelInputSourceR = readLong("Right InputSource", 0);
        p.panelOutputDestinationL = readLong("Left Output Destination", 1);
        p.panelOutputDestinationR = readLong("Right Output Destination", 1);
        p.panelSimulatorSelectionL = readLong("Left Simulator Selection", 0);
        p.panelSimulatorSelectionR = readLong("Right Simulator Selection", 0);
        p.panelPulsed = readBool("Pulsed");
        p.panelWarble = readBool("Warble");
        p.panelOutputReverse = readBool("Output Reverse");
    } catch (...) {
        host::showErrorMessage("getAUDControlPanelFromRegistery_ERROR: ", false, 0);
    }
}

void setAUDControlPanelToRegistery() {
    const auto& p = taxPanelSettings;
    try {
        // These keys must match those in getAUDControlPanelFromRegistery, or a saved choice would
        // come back as its default.
        const bool written = host::writeINIValues(host::iniFilePath, kPanelSection,
                             {{"Left InputSource", p.panelInputSourceL},
                              {"Right InputSource", p.panelInputSourceR},
                              {"Left Output Destination", p.panelOutputDestinationL},
                              {"Right Output Destination", p.panelOutputDestinationR},
                              {"Left Simulator Selection", p.panelSimulatorSelectionL},
                              {"Right Simulator Selection", p.panelSimulatorSelectionR},
                              {"Pulsed", p.panelPulsed},
                              {"Warble", p.panelWarble},
                              {"Output Reverse", p.panelOutputReverse}});
        // Turns a failed write into an exception, so that the handler below reports it like any
        // other error.
        if (!written) runtime::raisePathFileAccessError(host::iniFilePath);
    } catch (...) {
        host::showErrorMessage("setAUDControlPanelToRegistery_ERROR: ", false, 0);
    }
}

} // namespace zam::link
