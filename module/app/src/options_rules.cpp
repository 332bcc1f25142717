/*
 * Moves options between the live settings and a Controls structure holding what the options window
 * shows. displaySettings fills the controls, applyChanges checks them and writes them back, and
 * saveAudSettings applies first and then writes the ini file. Values out of range are replaced by
 * defaults on the way in and on the way out. A change to the speech defaults can also reset the
 * open speech audiogram. These calls catch exceptions and report them, while filterKey, which vets
 * single key presses, just rejects the key.
 */
#include "app/options_rules.h"

#include "audiogram/speech_rules.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "runtime/files.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <cmath>
#include <optional>

namespace zam::app::options {
namespace {

host::AudiometricSettings& record() { return host::audiometerSettings; }

// The settings each check box shows, in the boxes' order (box 7 shows its setting inverted).
std::array<bool*, kCheckBoxes> checkBoxSettings() {
    // The pointers lead into the live settings, so a write through one takes effect at once. An
    // entry left out would leave a null pointer at the end of the array, which both loops over the
    // boxes would follow.
    auto& s = record();
    return {&s.stimulusWhileMouseOver,
            &s.patientRspSwitch,
            &s.showLatestAudiogram,
            &s.closeModuleOnExit,
            &s.showGraphSymbols,
            &s.showGraphLines,
            &s.saveSettingsOnExit,
            &s.showNoResponsePointOnListenMode,
            &s.checkConnectionAtStart,
            &s.sendSignalRightClickOnGraph,
            &host::showMQ7AudiometerWindow,
            &host::showVORPAudiometerWindow,
            &s.updateAudiometerControlsOnChange};
}

// The whole-number value of a box's text when it is a number within 0..max.
std::optional<int16_t> boxNumber(const std::string& text, int32_t max) {
    if (!runtime::isNumeric(text)) return std::nullopt;
    const double value = runtime::toDouble(text);
    // A NaN would pass both range tests below, since its comparisons are false, and then be cast.
    if (!std::isfinite(value)) return std::nullopt;
    // Rounding comes before the range test: with max 100, a text of 100.4 becomes 100 and is
    // accepted, while 101 is refused.
    const double whole = runtime::roundHalfEven(value);
    if (whole < 0 || whole > max) return std::nullopt;
    return static_cast<int16_t>(whole);
}

// A speech default box into its setting: a number in range is stored, anything else stores
// the replacement, which the box then shows. True when the stored value changed.
bool applyBox(std::string& text, int16_t& setting, int32_t max, int16_t replacement) {
    // With replacement 50 and a setting of 50, the text "abc" becomes "50" and the result is
    // false, as nothing stored has changed. A valid text stays as typed: "12.4" stores 12 but
    // still reads "12.4".
    const auto number = boxNumber(text, max);
    const int16_t value = number ? *number : replacement;
    if (!number) text = runtime::toText(replacement);
    const bool changed = value != setting;
    setting = value;
    return changed;
}

// The caller must have checked both pointers. Boxes lie in threes per row, so row 2 has its word
// count in box 6 and its score in box 8. Listeners are notified once, after all the counts are in.
void resetSpeechAudiogram(SpeechTarget speech) {
    speech.rules->resetSpeechogramData(true);
    auto& s = record();
    for (int cond = 0; cond < audiogram::condition::Count; ++cond)
        for (int row = 0; row < audiogram::kSpeechRows; ++row)
            speech.entries->speechTxt[cond][3 * row] = runtime::toText(s.speechDefaultWordCount[cond]);
    speech.entries->changed.notify();
}

} // namespace

// Caption and setting are tied by index alone, so an entry added or moved here needs the same
// change in checkBoxSettings.
const std::array<const char*, kCheckBoxes>& checkBoxCaptions() {
    static const std::array<const char*, kCheckBoxes> captions{
        "Stimulus mouse over",
        "Patient Response Switch",
        "Show latest audiogram upon screen entry",
        "Close module upon exit",
        "Show curve symbols on graph",
        "Show grid lines on graph",
        "Save settings upon exit",
        "Listen Mode: Record only patient responses",
        "Check audiometer connection upon screen entry",
        "Send a signal to the audiometer when right click on graph",
        "Show MQ7 Audiometer Screen",
        "Show VORP Audiometer Screen",
        "Update audiometer Controls on change"};
    return captions;
}

// The position of an item equals its seconds, which lets Combo1 be stored directly as the delay
// time.
const std::array<const char*, 6>& delayItems() {
    static const std::array<const char*, 6> items{"0 sec", "1 sec", "2 sec", "3 sec", "4 sec", "5 sec"};
    return items;
}

// Position and curve type differ because type 1 is not offered: Bone HTL is at position 1 but has
// type 2. Controls hold the position, the settings the type.
const std::array<CurveButton, 5>& curveButtons() {
    static const std::array<CurveButton, 5> buttons{
        {{"Air HTL", 0}, {"Bone HTL", 2}, {"Aided", 3}, {"Unaided", 4}, {"Other", 5}}};
    return buttons;
}

const std::array<const char*, kPtFrequencies>& ptFrequencyCaptions() {
    // The twelfth box is entry 11 of the array, which the averages take as 16000 Hz.
    static const std::array<const char*, kPtFrequencies> captions{"125",  "250",  "500",  "750",  "1000", "1500",
                                                                  "2000", "3000", "4000", "6000", "8000", "16000"};
    return captions;
}

// Bad values are corrected in the live settings too, so just showing the options can change them.
// After an exception the controls may be partly filled.
void displaySettings(Controls& c) {
    try {
        auto& s = record();
        const auto settings = checkBoxSettings();
        for (int i = 0; i < kCheckBoxes; ++i) c.Check1[i] = i == kNoResponseBox ? !*settings[i] : *settings[i];

        if (s.patientResponseDelayTime < 0 || s.patientResponseDelayTime > 5) s.patientResponseDelayTime = 1;
        c.Combo1 = s.patientResponseDelayTime;

        // The exact comparison works because 5.0 and 2.5 have exact binary float values.
        if (s.defaultAmplitudeIncrement != 5.0f && s.defaultAmplitudeIncrement != 2.5f) s.defaultAmplitudeIncrement = 5.0f;
        c.increment = s.defaultAmplitudeIncrement == 2.5f ? Controls::Increment::TwoAndHalf : Controls::Increment::Five;

        // An unknown standard is shown as no choice and left in the settings; applyChanges later
        // turns it into USA, stored as 1.
        c.symbols = s.symbolStandard == 1   ? Controls::Symbols::USA
                    : s.symbolStandard == 2 ? Controls::Symbols::UK
                                            : Controls::Symbols::None;

        for (int i = 0; i < kSpeechLists; ++i) {
            auto& list = c.speechAmpCmb[i];
            list.items.clear();
            // The selection stays -1 when no item carries the stored level. If several items do,
            // the first one wins.
            list.selected = -1;
            for (const auto& item : audiogram::speechLevelItems()) list.items.push_back({item.text, item.data});
            for (size_t k = 0; k < list.items.size(); ++k)
                if (list.items[k].data == s.speechDefaultAmplitude[i]) {
                    list.selected = static_cast<int16_t>(k);
                    break;
                }
        }

        for (int i = 0; i < kPtFrequencies; ++i) c.PtFreq[i] = s.ptAvgFrequencies.Both[i];

        c.curve = -1;
        // Finds the position for the stored type, so type 3 gives position 2. An unknown type
        // falls back to Air HTL, in the settings as well.
        for (size_t k = 0; k < curveButtons().size(); ++k)
            if (curveButtons()[k].curveType == s.ptAvgFrequencyCurve) c.curve = static_cast<int16_t>(k);
        if (c.curve < 0) {
            s.ptAvgFrequencyCurve = 0;
            c.curve = 0;
        }

        for (int i = 0; i < 4; ++i) {
            // The fallbacks of 50 here and 30 below are also the replacements applyChanges uses;
            // keep them equal.
            if (s.speechDefaultWordCount[i] < 0 || s.speechDefaultWordCount[i] > kWordCountMax) s.speechDefaultWordCount[i] = 50;
            c.totalTxt[i] = runtime::toText(s.speechDefaultWordCount[i]);
        }

        if (s.speechDefaultSRTOrigin < 0 || s.speechDefaultSRTOrigin > kSrtMax) s.speechDefaultSRTOrigin = 30;
        c.SRTtxt = runtime::toText(s.speechDefaultSRTOrigin);
    } catch (...) {
        host::showErrorMessage("displaySettings_ERR: ", false, 0);
    }
}

// Looks at the third box of each row alone, because a reset fills the first with default word
// counts, which must not pass for entered data.
bool speechScoresEntered(const audiogram::SpeechEntries& entries) {
    for (const auto& boxes : entries.speechTxt)
        for (int row = 0; row < audiogram::kSpeechRows; ++row) {
            const std::string& score = boxes[3 * row + 2];
            if (!score.empty() && runtime::isNumeric(score)) return true;
        }
    return false;
}

// Settings are written one after another, so a failure midway returns false with the earlier ones
// already changed. Declining the speech reset still returns true.
bool applyChanges(Controls& c, SpeechTarget speech) {
    try {
        auto& s = record();
        const auto settings = checkBoxSettings();
        for (int i = 0; i < kCheckBoxes; ++i) *settings[i] = i == kNoResponseBox ? !c.Check1[i] : c.Check1[i];

        // The fallback goes into the control as well, so the window shows what was stored.
        if (c.Combo1 < 0 || c.Combo1 > 5) c.Combo1 = 1;
        s.patientResponseDelayTime = c.Combo1;

        if (c.increment == Controls::Increment::None) c.increment = Controls::Increment::Five;
        s.defaultAmplitudeIncrement = c.increment == Controls::Increment::TwoAndHalf ? 2.5f : 5.0f;

        if (c.symbols == Controls::Symbols::None) c.symbols = Controls::Symbols::USA;
        s.symbolStandard = c.symbols == Controls::Symbols::UK ? 2 : 1;

        for (int i = 0; i < kPtFrequencies; ++i) s.ptAvgFrequencies.Both[i] = c.PtFreq[i];

        // Turns the position back into a curve type; a position outside the list, such as -1,
        // stores type 0.
        s.ptAvgFrequencyCurve = c.curve >= 0 && c.curve < int16_t(curveButtons().size()) ? curveButtons()[c.curve].curveType : 0;

        bool speechDefaultsChanged = false;
        for (int i = 0; i < kSpeechLists; ++i) {
            const auto& list = c.speechAmpCmb[i];
            const int32_t level = list.selected >= 0 && list.selected < int16_t(list.items.size())
                                      ? list.items[list.selected].data
                                      : audiogram::kNoValue;
            // The comparison has to come before the store, or no change would ever be seen.
            if (level != s.speechDefaultAmplitude[i]) speechDefaultsChanged = true;
            s.speechDefaultAmplitude[i] = static_cast<int16_t>(level);
        }
        // The |= runs applyBox for every box. A short-circuiting || would stop storing boxes after
        // the first change.
        for (int i = 0; i < 4; ++i)
            speechDefaultsChanged |= applyBox(c.totalTxt[i], s.speechDefaultWordCount[i], kWordCountMax, 50);
        speechDefaultsChanged |= applyBox(c.SRTtxt, s.speechDefaultSRTOrigin, kSrtMax, 30);

        // Without a speech target the defaults are stored and no audiogram is touched.
        if (speechDefaultsChanged && speech.entries && speech.rules) {
            bool reset = true;
            // The user is asked when numeric scores would be lost; otherwise the reset happens
            // without a question.
            if (speechScoresEntered(*speech.entries))
                reset = ui::msgBox("There is already speechogram data entered. Do you want to reset the speechogram data with "
                                   "the new settings?",
                                   ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes;
            if (reset) resetSpeechAudiogram(speech);
        }
        return true;
    } catch (...) {
        host::showErrorMessage("applyChanges_ERR: ", false, 0);
        return false;
    }
}

// A failed file write returns false, but the applied settings remain in force in memory.
bool saveAudSettings(Controls& c, SpeechTarget speech) {
    // A save whose apply failed writes nothing (the apply has reported it).
    if (!applyChanges(c, speech)) return false;
    try {
        // The blank at the end of the symbols key is part of the key text.
        const std::vector<host::IniSection> sections{
            {"Audiometric", host::audioEnvironmentEntries()},
            {"Dorvik System", {{"Audiometry: Standard Symbols ", record().symbolStandard}}}};
        // Raising the error here sends a failed write through the same handler as any other
        // exception.
        if (!host::writeINISections(host::iniFilePath, sections)) runtime::raisePathFileAccessError(host::iniFilePath);
        return true;
    } catch (...) {
        host::showErrorMessage("saveAudSettings_ERR: ", false, 0);
        return false;
    }
}

// Returns the key to let through, or 0 to swallow it, and may clear the text first. With max 100,
// "10" and a 5 would make 105, so the result is 0. With "0" and a 7 the text is cleared and 7
// returned, giving "7", while "0." is kept so that 0.5 can be typed.
int16_t filterKey(std::string& text, int16_t key, int32_t max) {
    try {
        if (key >= '0' && key <= '9') {
            if (!runtime::isNumeric(text)) {
                text.clear();
                return key;
            }
            const double current = runtime::toDouble(text);
            // The digit is judged as if added at the end, since the caret position is not known
            // here.
            const std::string appended = text + char(key);
            if (!runtime::isNumeric(appended)) return 0;
            const double value = runtime::toDouble(appended);
            // Written as a negated range test so that a NaN is refused too.
            if (!(value >= 0 && value <= max)) return 0;
            // A digit typed into a box whose value is 0 replaces the 0.
            if (current == 0 && text.find('.') == std::string::npos) text.clear();
            return key;
        }
        // Enter, Tab, Backspace and the decimal point pass; the point is not checked against the
        // text here.
        return key == 13 || key == 9 || key == 8 || key == 46 ? key : 0;
    } catch (...) {
        return 0; // an error in the filter ends the key press silently
    }
}

} // namespace zam::app::options
