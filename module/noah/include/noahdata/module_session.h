#pragma once
// The module's own form of one test session, between the audiogram data that the window
// shows and the Noah records: curve texts and masking levels per ear and frequency, the
// speech tests, the speechograms, the notes and the TAX panel state, in fixed-width fields.
//
// Conventions of every field:
// - ear index e: 0 right, 1 left, 2 binaural (sound field), 3 a fourth slot (the unaided
//   condition of the speechogram; in the other arrays it holds what names no ear);
// - frequency index i: the order of audiometricFrequencies (125 to 16000 Hz, 13 rows);
// - no value: 999 in whole-number fields, 999.0 in float fields, the text "999" in curve
//   texts, the empty text in free texts;
// - a curve text is a grid cell's text unchanged: a level in dB HL with "." as the decimal
//   point, led by "*" when the patient did not respond;
// - panel flags hold -1 on and 0 off; aidedCondition and withNoise hold 1 and 0.
//
// The module keeps one instance (moduleAudioSession), owned by the session lifecycle and
// handed to the code that needs it. The test's mode (new or existing) is module-wide state
// of module/host/ (host::noahSession.sessionMode), not a field here: the record refers to
// it rather than keeping a second copy.
#include "host/settings.h"

#include <array>
#include <cstdint>
#include <string>

namespace zam::noahdata {

using Long = std::int32_t;
using Single = float;

inline constexpr Long kNoValue = 999;
inline constexpr Single kNoScore = 999.0f;
inline constexpr const char* kNoCurveText = "999";

inline constexpr std::size_t kSessionEars = 4;
inline constexpr std::size_t kSessionFrequencies = 13;
inline constexpr std::size_t kSpeechogramRows = 8;

// One speech test of one ear.
struct TModuleSpeechResult {
    Long level = 0;          // presentation level or threshold, dB
    Long maskLevel = 0;      // masking (noise) level, dB; right and left only
    Single score = 0;        // percent; discrimination tests only
    Long wordList = 0;       // word-list code: the values of EnTAUXParm
    Long output = 0;         // 1 phone, 2 bone, 3 speaker, 4 insert earphone
    std::int16_t aidedCondition = 0;  // 1 aided, 0 unaided
    std::int16_t withNoise = 0;       // 1 with noise, 0 without
    bool operator==(const TModuleSpeechResult&) const = default;
};

// One row (one presentation level) of one ear's speechogram.
struct TModuleSpeechogramPoint {
    Long intensity1 = 0;   // presentation level in dB HL, 999 "No Data"
    Long intensity2 = 0;   // always 999
    Long words = 0;        // words presented
    Long correctWords = 0; // words repeated correctly
    Single scorePct = 0;   // percent
    bool operator==(const TModuleSpeechogramPoint&) const = default;
};

template <class T>
using PerEarFrequency = std::array<std::array<T, kSessionFrequencies>, kSessionEars>;
using SpeechResults = std::array<TModuleSpeechResult, kSessionEars>;

// A value-initialised record holds 0 in every number and empty texts, as at module start;
// initializeAudioSessionData gives it its empty values.
struct TModuleAudioSession {
    Long currentEar = 0;  // ear being edited in the window: 0 right, 1 left

    std::int16_t patientRspSwitch = 0;  // the setting at the time of the session
    Long outputDestinationR = 0, outputDestinationL = 0;  // TAX panel list positions
    Long inputSourceR = 0, inputSourceL = 0;
    Long simulatorSelectionR = 0, simulatorSelectionL = 0;
    std::int16_t outputReversed = 0, pulsed = 0, warble = 0;  // TAX panel flags

    PerEarFrequency<std::string> acThresholdText;
    PerEarFrequency<std::int16_t> acMaskingLevel{};
    PerEarFrequency<std::string> bcThresholdText;
    PerEarFrequency<std::int16_t> bcMaskingLevel{};
    PerEarFrequency<std::string> uclText;
    PerEarFrequency<std::string> aidedText;
    PerEarFrequency<std::string> unaidedText;
    PerEarFrequency<std::string> otherText;

    SpeechResults srtAided{}, srtUnaided{};
    SpeechResults uclAided{}, uclUnaided{};
    SpeechResults mclAided{}, mclUnaided{};
    std::array<std::array<TModuleSpeechogramPoint, kSpeechogramRows>, kSessionEars> speechogram{};
    SpeechResults discriminationTest1{}, discriminationTest2{};

    std::array<std::string, kSessionEars> earNotes;  // 0 and 1 used
    std::string specialTestNotes1, specialTestNotes2;
    std::array<std::int16_t, kSessionEars> ptAverage2Freq{};  // shown average, 0 and 1 used
    std::array<std::int16_t, kSessionEars> ptAverage3Freq{};  // kept for Noah, not shown
    std::array<std::string, kSessionEars> reliabilityNotes;   // 0 and 1 used

    bool operator==(const TModuleAudioSession&) const = default;
};

// The nine TAX control panel settings of the section "Audiometer Control Panel", with
// their defaults. The instrument link keeps them; the app hands them in through the provider.
struct TaxPanelSettings {
    Long panelInputSourceL = 0, panelInputSourceR = 0;
    Long panelOutputDestinationL = 1, panelOutputDestinationR = 1;
    Long panelSimulatorSelectionL = 0, panelSimulatorSelectionR = 0;
    bool panelPulsed = false, panelWarble = false, panelOutputReverse = false;
    bool operator==(const TaxPanelSettings&) const = default;
};

// Implemented over the instrument link's panel settings and wired by the app.
class TaxPanelSettingsProvider {
public:
    virtual ~TaxPanelSettingsProvider() = default;
    virtual TaxPanelSettings taxPanelSettings() const = 0;
};

// Gives the record its empty values: the patient response switch from the settings, the
// nine panel fields from the panel settings, "999" / 999 / 999.0 and empty texts elsewhere,
// the speech tests' default word list 3 and output 1, the speechogram rows the settings'
// default levels and word counts. currentEar keeps its value. A failure is reported as
// "initializeAudioSessionData_ERR: "; the fields set until then keep their new values.
void initializeAudioSessionData(TModuleAudioSession& session, const host::AudiometricSettings& settings,
                                const TaxPanelSettingsProvider& panel);

} // namespace zam::noahdata
