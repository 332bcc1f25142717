/*
 * Puts a module session into its starting state: switches from the audiometer and panel settings,
 * curves and speech results empty, speechogram rows preset with default amplitudes and word
 * counts. Errors are shown to the user and not passed on to the caller.
 */
#include "noahdata/module_session.h"

#include "host/error_report.h"

namespace zam::noahdata {

namespace {
// True is stored as -1, so callers should test for nonzero and not for 1.
std::int16_t flag(bool on) { return on ? -1 : 0; }

// The values are assigned by position, so the order of the fields in TModuleSpeechResult matters
// here.
TModuleSpeechResult emptySpeechResult(std::int16_t aidedCondition, std::int16_t withNoise) {
    return {kNoValue, kNoValue, kNoScore, 3, 1, aidedCondition, withNoise};
}
} // namespace

void initializeAudioSessionData(TModuleAudioSession& s, const host::AudiometricSettings& settings,
                                const TaxPanelSettingsProvider& panel) {
    try {
        s.patientRspSwitch = flag(settings.patientRspSwitch);
        // Asked for before the curves are cleared, so an exception here leaves the curves and
        // results as they were.
        const TaxPanelSettings p = panel.taxPanelSettings();
        s.outputDestinationR = p.panelOutputDestinationR;
        s.outputDestinationL = p.panelOutputDestinationL;
        s.inputSourceR = p.panelInputSourceR;
        s.inputSourceL = p.panelInputSourceL;
        s.simulatorSelectionR = p.panelSimulatorSelectionR;
        s.simulatorSelectionL = p.panelSimulatorSelectionL;
        s.outputReversed = flag(p.panelOutputReverse);
        s.pulsed = flag(p.panelPulsed);
        s.warble = flag(p.panelWarble);

        for (std::size_t e = 0; e < kSessionEars; ++e) {
            for (auto* texts : {&s.acThresholdText, &s.bcThresholdText, &s.uclText, &s.aidedText, &s.unaidedText,
                                &s.otherText})
                (*texts)[e].fill(kNoCurveText);
            s.acMaskingLevel[e].fill(kNoValue);
            s.bcMaskingLevel[e].fill(kNoValue);
            s.srtAided[e] = s.uclAided[e] = s.mclAided[e] = emptySpeechResult(1, 0);
            s.srtUnaided[e] = s.uclUnaided[e] = s.mclUnaided[e] = emptySpeechResult(0, 0);
            s.discriminationTest1[e] = emptySpeechResult(0, 0);
            // The second discrimination test alone starts with the noise flag set.
            s.discriminationTest2[e] = emptySpeechResult(0, 1);
            s.ptAverage2Freq[e] = s.ptAverage3Freq[e] = kNoValue;
            s.reliabilityNotes[e].clear();
            s.earNotes[e].clear();
            s.specialTestNotes1.clear();
            s.specialTestNotes2.clear();
        }
        // The default amplitude goes by row, the default word count by ear.
        for (std::size_t e = 0; e < kSessionEars; ++e)
            for (std::size_t r = 0; r < kSpeechogramRows; ++r)
                s.speechogram[e][r] = {settings.speechDefaultAmplitude[r], kNoValue,
                                       settings.speechDefaultWordCount[e], kNoValue, kNoScore};
    } catch (...) {
        host::showErrorMessage("initializeAudioSessionData_ERR: ", false);
    }
}

} // namespace zam::noahdata
