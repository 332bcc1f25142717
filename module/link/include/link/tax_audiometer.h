#pragma once
#include "link/command_layer.h"

#include <array>
#include <cstdint>
#include <functional>

// The TAX audiometers' 14 control registers and the operations built on them (each a fresh
// read, a change, a write back), the checks that a TAX or VORP audiometer is on the audiometer
// port, and the on-screen TAX panel settings that feed the routing registers.
namespace zam::link {

using AudiometerRegisterBlock = std::array<int16_t, 14>;

inline constexpr int16_t kReadRegisters = 0x1001;
inline constexpr int16_t kWriteRegisters = 0x1002;
inline constexpr int16_t kTaxStimulusDone = 0x1021;

// Bits of the control word r0: low byte left channel, high byte right channel.
namespace r0 {
inline constexpr uint16_t LeftOn = 0x0001;
inline constexpr uint16_t RightOn = 0x0100;
inline constexpr uint16_t LeftComputer = 0x0080;
inline constexpr uint16_t RightComputer = 0x8000;
inline constexpr uint16_t Pulsed = 0x0202;
inline constexpr uint16_t Warble = 0x0404;
inline constexpr uint16_t TalkForward = 0x0808;
inline constexpr uint16_t OutputReverse = 0x1010;
} // namespace r0

// The settings of section "Audiometer Control Panel": list positions of the TAX front panel,
// passed to the registers unchanged.
struct TaxPanelSettings {
    int32_t panelInputSourceL = 0;
    int32_t panelInputSourceR = 0;
    int32_t panelOutputDestinationL = 1;
    int32_t panelOutputDestinationR = 1;
    int32_t panelSimulatorSelectionL = 0;
    int32_t panelSimulatorSelectionR = 0;
    bool panelPulsed = false;
    bool panelWarble = false;
    bool panelOutputReverse = false;
};
extern TaxPanelSettings taxPanelSettings;

// Reopens the audiometer port and identifies it: a TAX (100, 102) or VORP (135) audiometer.
// Sets audiometerType, machineType and audiometerConnected.
bool checkAudiometer();
// A TAX audiometer is taken as connected: at once for an audiometerType of 100 or 102, else
// from one identify exchange (types 100, 102, 108; an old version with any type but 0).
bool isTAXAudiometerConnected();
// The same with the VORP (135) among the types.
bool isAudiometerConnected();

// One change of the register block: read it (0x1001), let `change` alter the 14 registers,
// write them back (0x1002). A failed read writes nothing: written back, its fill would set
// every register to 0x8000. Holds the exchange lock from the read to the write.
struct RegisterChange {
    LinkResultCode read = 0;  // the read's code (its send's, else its reply's)
    LinkResultCode write = 0; // the write's code; 0 when it was not sent
    bool sent = false;        // the write was sent (whatever its code)
    bool ok() const { return sent && read == 0 && write == 0; }
};
RegisterChange readModifyWrite(const std::function<void(AudiometerRegisterBlock&)>& change);

// What a present answers when no TAX audiometer answers the connection check ("no response").
inline constexpr int16_t kNoAudiometerAnswer = -9020;

// Presents the tone on one channel (0 right ear, any other value left) with the panel's routing
// and tone settings. 0 once the register write went; else the failed read's or write's code.
int16_t presentAudiometerStimulus(int32_t frequency, float level, int16_t channel);
// Switch the channel off: the write's code (0 when it went; the acknowledgement after it is not
// looked at).
int16_t stopAudiometerStimulusR();
int16_t stopAudiometerStimulusL();
void startTalkForward();
void stopTalkForward();
// Hands the audiometer back to its own front panel (both computer-control and channel-on bits
// cleared).
void releaseAudiometer();

void getAUDControlPanelFromRegistery();
void setAUDControlPanelToRegistery();

} // namespace zam::link
