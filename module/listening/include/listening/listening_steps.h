#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The pure steps of the two listening loops: from what one pass read of the instrument, the
// loop's state, the time and a copy of the settings, the new state and the pass's effects in
// order. They read nothing else and touch nothing; the listening thread runs them between its
// exchanges and the window's thread applies the effects.
namespace zam::listening {

// Colours of the status line, as RGB values (red in the low byte).
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// What the loops read of AudiometricSettings, copied for each pass.
struct ListeningSettings {
    bool patientRspSwitch = false;
    int16_t patientResponseDelayTime = 1; // seconds
    bool eraseOnNoRsp = false;
    bool noRspOnMaxHL = false;
    bool showNoResponsePointOnListenMode = true;
};

// The maximum output of the connected model: rows "Air", "Bone", "Spkr", 14 bands each.
using MaxOutputTable = std::array<std::array<int16_t, 14>, 3>;
// The section "TA1 Resp" for machine type 100, else "TA2 Resp".
const char* maxOutputSection(int16_t audiometerType);
// Each row from its pieces as read (empty pieces skipped); fewer than 14 pieces or a piece that
// is not a whole number raises, so listening ends before its first pass.
MaxOutputTable maxOutputTableFrom(const std::array<std::vector<std::string>, 3>& rows);

// --- Shared helpers ------------------------------------------------------------------------

// The 0x1008 reply's word 1: mode 1 the left channel's error bit 0x0080, any other mode the
// right channel's 0x8000.
bool audiometerErrorFlag(int32_t mode, int16_t word1);
// 0 unmasked, 1 masked, 2 masking level only, 3 no point for this ear.
int16_t getAudiometerPointStatus(bool otherIsNoise, bool otherIsOn, bool ownIsNoise);
// The level's text, or with noRspOnMaxHL the no-response text of the maximum when the level
// reaches it, and that of the level when noResponse is set.
std::string getInterpretedAmplitudeWhileListening(int16_t level, int16_t maximumLevel, bool noResponse,
                                                  bool noRspOnMaxHL);
// The "<f> Hz is not an audiogram frequency: no point stored." text of the status line.
std::string notAnAudiogramFrequencyText(int32_t frequency);

// --- Effects -------------------------------------------------------------------------------

namespace effect {
struct Status { // colour, and the caption unless the text is empty
    uint32_t colour = 0;
    std::string text;
    bool operator==(const Status&) const = default;
};
struct Pointer { // PopPointer, then PushPointer(2): the cross-hair of the loop
    bool operator==(const Pointer&) const = default;
};
struct PutPoint { // putPointListening
    int32_t ear = 0;
    int16_t rowPlusTwo = 0;
    int16_t outputCode = 0;
    std::string level;
    int32_t pointStatus = 0;
    std::string maskingLevel;
    bool operator==(const PutPoint&) const = default;
};
struct PutPointVORP { // putPointListeningVORP
    int32_t ear = 0;
    int16_t rowPlusTwo = 0;
    int32_t outputCode = 0;
    std::string level;
    int32_t pointStatus = 0;
    std::string maskingLevel;
    int32_t testType = 0;
    int32_t unaided = 0;
    bool operator==(const PutPointVORP&) const = default;
};
struct Redraw { // the ear's curve-type box ticked, its markers shown, its graph redrawn
    int32_t ear = 0;
    bool byTab = false; // the graph of the tab in front (VORP); else the TAX tab's
    bool operator==(const Redraw&) const = default;
};
struct Flash { // the patient-response indicator blinks once
    bool operator==(const Flash&) const = default;
};
struct PanelMirror { // the VORP panel shows the registers (on tab 6 only)
    std::vector<int16_t> registers;
    bool onlyChanges = false;
    bool operator==(const PanelMirror&) const = default;
};
enum class Ack { SendBit, TestCompleted, NewTest }; // r0 0x2000, r23 0x0010, r23 0x0300
struct Acknowledge { // runs on the listening thread, in its place among the effects
    Ack what = Ack::SendBit;
    bool operator==(const Acknowledge&) const = default;
};
struct ClearAll { // Audio_DelAll(true): both ears, without a question
    bool operator==(const ClearAll&) const = default;
};
struct DisplayMode { // the VORP's no-response display mode into the settings in memory
    bool eraseOnNoRsp = false;
    bool showNoResponsePointOnListenMode = false;
    bool operator==(const DisplayMode&) const = default;
};
struct EndOfTest { // the question "Complete Test Session", then the normal end
    bool operator==(const EndOfTest&) const = default;
};
struct Stop { // listening ends; a text is shown in a box first
    std::string message;
    bool report = false; // through the error report (a failure), else a box of the link's loss
    int32_t errorNumber = 0; // of the failure reported
    std::string errorDescription;
    bool operator==(const Stop&) const = default;
};
} // namespace effect

using Effect = std::variant<effect::Status, effect::Pointer, effect::PutPoint, effect::PutPointVORP, effect::Redraw,
                            effect::Flash, effect::PanelMirror, effect::Acknowledge, effect::ClearAll,
                            effect::DisplayMode, effect::EndOfTest, effect::Stop>;
using Effects = std::vector<Effect>;

// The box of a lost link: the driver's text of the code, then ". Please check your KORVA
// connection."
std::string lostLinkText(int32_t code);
// Listening ends with that box.
effect::Stop linkLost(int32_t code);

// --- TAX series ----------------------------------------------------------------------------

// Channel index 0 the right channel (words 9 to 13, right ear), 1 the left (words 3 to 7).
struct TaxChannel {
    std::optional<int16_t> outputCode; // none until the channel reports a destination 1 to 4
    int16_t currentFrequency = 0;
    int16_t previousFrequency = 0;
    int16_t rowValue = 0;
    float level = 0;
    float otherLevel = 0;
    std::string pointText;
    bool armed = false;
    bool timing = false;
    int64_t windowStart = 0;
    bool operator==(const TaxChannel&) const = default;
};

struct TaxLoopState {
    std::array<TaxChannel, 2> channel{};
    bool errorFlag = false; // read last, for either channel
    bool operator==(const TaxLoopState&) const = default;
};

struct TaxPassInput {
    std::span<const int16_t> words; // the 0x1006 reply, words 0 to 14 at least
    // Word 1 of the 0x1008 reply of each channel that takes the on-pass (index as above).
    std::array<std::optional<int16_t>, 2> errorWords{};
    int64_t nowMs = 0;
    ListeningSettings settings;
    const MaxOutputTable* limits = nullptr;
    int32_t responseWindowMs = 1000;
};

// Which channels take the on-pass of this reply and reach its error flag, and so need the flag
// read first: none when the left's on-pass ends the loop.
std::array<bool, 2> taxOnPassChannels(std::span<const int16_t> words);

struct TaxPassResult {
    TaxLoopState state;
    Effects effects;
};
TaxPassResult taxPass(TaxLoopState state, const TaxPassInput& in);

// --- VORP ----------------------------------------------------------------------------------

// Channel index 0 the right channel (r8 to r13, right ear), 1 the left (r2 to r7).
struct VorpChannel {
    float levelOffset = 0;
    int16_t currentFrequency = 0;   // of the last pass
    int16_t toneOnFrequency = 0;    // of the last pass with the channel's tone on
    bool armed = false;
    bool timing = false;
    int64_t windowStart = 0;
    std::string pointText;
    bool operator==(const VorpChannel&) const = default;
};

struct VorpLoopState {
    bool firstPass = true;
    std::array<VorpChannel, 2> channel{};
    bool operator==(const VorpLoopState&) const = default;
};

struct VorpPassInput {
    std::span<const int16_t> registers; // r0 to r25
    int64_t nowMs = 0;
    ListeningSettings settings;
    const MaxOutputTable* limits = nullptr;
    int32_t responseWindowMs = 1000;
};

struct VorpPassResult {
    VorpLoopState state;
    Effects effects;
};
VorpPassResult vorpPass(VorpLoopState state, const VorpPassInput& in);

} // namespace zam::listening
