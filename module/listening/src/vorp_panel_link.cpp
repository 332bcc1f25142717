// The VORP panel's state to and from the audiometer's registers and the settings file.
#include "listening/vorp_panel.h"
#include "listening/vorp_register_codec.h"

#include "audiogram/data_grids.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "link/tax_audiometer.h"
#include "runtime/error.h"
#include "ui/message_box.h"

#include <atomic>

namespace zam::listening {

namespace {

constexpr const char* kSection = "VORP Audiometer Control Panel";
// Atomic, so that registering and calling may happen on different threads; null until
// setTAXPanelRegisters supplies a target.
std::atomic<TAXPanelRegisters*> taxPanelRegisters{nullptr};

} // namespace

void setTAXPanelRegisters(TAXPanelRegisters* registers) { taxPanelRegisters.store(registers); }

void applyTAXPanelChange() {
    try {
        if (!host::audiometerSettings.updateAudiometerControlsOnChange) return;
        if (!link::isTAXAudiometerConnected()) return;
        // Loaded once, so that the null test and the call use the same pointer.
        if (TAXPanelRegisters* r = taxPanelRegisters.load()) r->setAUDControlPanelRegisters();
    } catch (...) {
    }
}

// Keeps raw pointers, so the three objects must outlive their use here or be replaced by another
// attach. With a null view or null grids, the steps that need them do nothing.
void VORPPanel::attach(VORPPanelView* view, audiogram::AudiogramDataGrids* grids, graphics::PictureCache* pictures) {
    view_ = view;
    grids_ = grids;
    pictures_ = pictures;
}

void VORPPanel::setVORPAudControlPanelRegisters(link::VORPRegisterBlock& block) {
    try {
        // The old state is kept before decoding overwrites it: VORPUpdateFrontPanel compares shown
        // with state to find what to redraw.
        shown = state;
        decodeVORPRegistersInto(block, state);
        VORPUpdateOutputSelection();
    } catch (...) {
        host::showErrorMessage("setVORPAudControlPanelRegisters_ERROR: ", false, 0);
    }
}

// Read, change and write back: the registers are read, state is encoded into that block, and the
// block is written. A code of 0 is success; the sync command and the saving of the settings follow
// a successful write, so a refused change does not reach the settings file.
void VORPPanel::applyVORPControlPanel(bool showErrors) {
    std::string context;
    link::LinkResultCode code = 0;
    try {
        // Held over the read and the write, so that no other holder of the lock gets in between.
        // It ends with the try block, before the message box waits for the user.
        link::ExchangeLock hold;
        link::VORPRegisterBlock block;
        code = link::readVORPRegisters(block);
        if (code != 0) {
            context = "Error reading KORVA Audiometer parameters: ";
        } else {
            VORPEncoded e = encodeVORPApply(state, std::move(block));
            // The encoder hands back a source and a destination; state takes them over before the
            // curve types and the settings file are derived from it.
            state.inputSource = e.inputSource;
            state.outputDestination = e.outputDestination;
            VORPAdjustOutputSelection();
            code = link::writeVORPRegisters(e.block);
            if (code == 0) {
                link::sendSyncCommand(host::instrumentPorts.audiometerPort);
                setAUDControlPanelToRegisteryVORP();
            } else {
                context = "Error setting KORVA Audiometer parameters: ";
            }
        }
    } catch (...) {
        host::showErrorMessage("setVORPAudControlPanelRegisters_ERROR: ", false, 0);
        return;
    }
    if (code != 0 && showErrors) ui::msgBox(context + link::commErrorText(code), ui::mb::OKOnly, host::kApplicationTitle);
}

// Sends a single tone's settings directly; returns the reply's code if the read fails, otherwise
// the write's. Unlike applyVORPControlPanel it sends no sync command, saves nothing and leaves the
// curve types alone.
link::LinkResultCode VORPPanel::setVORPChannelRegisters(int32_t frequency, float level, int32_t leftChannel) {
    link::ExchangeLock hold;
    const int16_t port = host::instrumentPorts.audiometerPort;
    link::sendCommand(link::kReadRegisters, 0, link::replyBuffer, port);
    if (const link::LinkResultCode r = link::readReply(port); r != 0) return r;
    // The reply must hold at least 14 values; the write below sends the same number.
    link::VORPRegisterBlock block(link::replyBuffer.begin(), link::replyBuffer.begin() + 14);
    VORPEncoded e = encodeVORPTone(state, std::move(block), frequency, level, leftChannel);
    state.inputSource = e.inputSource;
    state.outputDestination = e.outputDestination;
    state.testOption = e.testOption;
    return link::sendCommand(link::kWriteRegisters, 14, e.block, port);
}

float VORPPanel::getVORPChannelLevel(int32_t channel) const {
    if (channel != 0 && channel != 1) return 0;
    return state.level[size_t(channel)];
}

float VORPPanel::getVORPFrequency() const { return state.frequency; }

// Fills twelve values of state, index 1 being left and 0 right; level, frequency and the rest stay
// as they are. A fault midway leaves the values read before it in place. The default volume of 0
// lies outside 50 to 90, so VORPUpdateVolumeKnob passes over it.
void VORPPanel::getAUDControlPanelFromRegisteryVORP() {
    const std::string& ini = host::iniFilePath;
    auto readLong = [&](const char* key, int32_t def) { return host::iniLong(host::readINIValue(ini, kSection, key, def)); };
    auto readSwitch = [&](const char* key) { return boolWord(host::iniBool(host::readINIValue(ini, kSection, key, false))); };
    auto readVolume = [&](const char* key) { return host::iniInteger(host::readINIValue(ini, kSection, key, int16_t(0))); };
    try {
        state.inputSource[1] = readLong("Left InputSource", 0);
        state.outputDestination[1] = readLong("Left Output Destination", 1);
        state.inputSource[0] = readLong("Right InputSource", 0);
        state.outputDestination[0] = readLong("Right Output Destination", 1);
        state.pulsed = readSwitch("Pulsed");
        state.warble = readSwitch("Warble");
        state.outputReverse = readSwitch("Output Reverse");
        state.tracking = readSwitch("Tracking");
        state.interlock = readSwitch("Interlock");
        state.stereoMonitorVolume = readVolume("Stereo Monitor Volume");
        state.talkbackVolume = readVolume("Talkback Volume");
        state.talkforwardVolume = readVolume("Talkforward Volume");
    } catch (...) {
        host::showErrorMessage("getAUDControlPanelFromRegisteryVORP_ERROR: ", false, 0);
    }
}

// Section and keys must match those getAUDControlPanelFromRegisteryVORP reads. The switches go out
// as true or false, whatever non-zero number state holds.
void VORPPanel::setAUDControlPanelToRegisteryVORP() {
    const VORPPanelState& s = state;
    try {
        // A failed write is not reported, as the panel's section never was.
        host::writeINIValues(host::iniFilePath, kSection,
                             {{"Left InputSource", s.inputSource[1]},
                              {"Left Output Destination", s.outputDestination[1]},
                              {"Right InputSource", s.inputSource[0]},
                              {"Right Output Destination", s.outputDestination[0]},
                              {"Pulsed", s.pulsed != 0},
                              {"Warble", s.warble != 0},
                              {"Output Reverse", s.outputReverse != 0},
                              {"Tracking", s.tracking != 0},
                              {"Interlock", s.interlock != 0},
                              {"Stereo Monitor Volume", s.stereoMonitorVolume},
                              {"Talkback Volume", s.talkbackVolume},
                              {"Talkforward Volume", s.talkforwardVolume}});
    } catch (...) {
        host::showErrorMessage("setAUDControlPanelToRegistery_ERROR: ", false, 0);
    }
}

void VORPPanel::VORPUpdateOutputSelection() {
    if (grids_) grids_->currentCurveType = vorpCurveTypes(state);
}

// Unlike VORPUpdateOutputSelection, this also passes in the current curve types, so the result can
// depend on what was selected before.
void VORPPanel::VORPAdjustOutputSelection() {
    if (grids_) grids_->currentCurveType = vorpAdjustedCurveTypes(state, grids_->currentCurveType);
}

// The panel handlers' way to the audiometer: with the setting off or no audiometer connected, the
// change stays in state. showErrors is false, so a link error does not bring up a message box at a
// click.
void VORPPanel::applyVORPPanelChange() {
    try {
        if (!host::audiometerSettings.updateAudiometerControlsOnChange) return;
        if (!link::isAudiometerConnected()) return;
        applyVORPControlPanel(false);
    } catch (...) {
    }
}

} // namespace zam::listening
