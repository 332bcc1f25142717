/*
 * Moves one audiometric session between its record and the boxes, lists and grids of the session
 * window, in both directions. Small read and show functions convert single fields, with an empty
 * box standing for a field without a value. The two session functions run them over the same grids
 * and one shared table of speech tests, so an index changed in that table changes reading and
 * showing together. Both suppress control events while they work and turn an exception into an
 * error message and a false result, with whatever was copied before it left in place.
 */
#include "noahdata/window_binding.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "runtime/numbers.h"

#include <clocale>

namespace zam::noahdata {

namespace binding {

namespace {
// Zero means that no point was chosen; the locale is then asked at each call.
char chosenPoint = 0;
} // namespace

// A chosen point wins over the locale's. Only the first byte of the locale's point is used, and
// '.' serves when the locale gives none.
char boxDecimalPoint() {
    if (chosenPoint) return chosenPoint;
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

void setBoxDecimalPoint(char point) { chosenPoint = point; }

// On false, value is left untouched, so callers return their own "no value" mark instead. With ','
// as the point, "12,5" is read as 12.5 while "12.5" is refused; with '.' the text goes to the
// number test unchanged.
bool boxNumber(const std::string& text, double& value) {
    std::string t = text;
    const char point = boxDecimalPoint();
    if (point != '.') {
        // The locale's point stands for the run time's; a "." is then no decimal point.
        if (t.find('.') != std::string::npos) return false;
        for (char& c : t)
            if (c == point) c = '.';
    }
    if (!runtime::isNumeric(t)) return false;
    value = runtime::toDouble(t);
    return true;
}

// The cell text is kept as typed, without a number check, because cells may carry marks beside the
// digits. Only the empty cell is translated, and showCellText turns it back.
std::string readCellText(const std::string& cell) { return cell.empty() ? kNoCurveText : cell; }
std::string showCellText(const std::string& field) { return field == kNoCurveText ? std::string() : field; }

// The mark is narrowed to 16 bits here and compared with the full kNoValue in showMasking, so
// kNoValue has to fit in an int16_t for the two to agree.
std::int16_t readMasking(const std::string& cell) {
    double v = 0;
    if (cell.empty() || !boxNumber(cell, v)) return static_cast<std::int16_t>(kNoValue);
    return runtime::toInteger(v);
}
// Zero is shown as an empty cell too, so a masking level of 0 that is displayed and then read
// again comes back as kNoValue.
std::string showMasking(std::int16_t field) {
    return field == kNoValue || field == 0 ? std::string() : runtime::toText(field);
}

Long readSpeechNumber(const std::string& box) {
    double v = 0;
    if (box.empty() || !boxNumber(box, v)) return kNoValue;
    return runtime::toLong(v);
}
std::string showSpeechNumber(Long field) { return field == kNoValue ? std::string() : runtime::toText(field); }

// Keeps the fraction of the typed number, unlike readSpeechogramScore, which goes through
// toInteger first.
Single readScore(const std::string& box) {
    double v = 0;
    if (box.empty() || !boxNumber(box, v)) return kNoScore;
    return static_cast<Single>(v);
}
// The text gets the same point that boxNumber expects, so a shown score can be read again: with
// ',' as the point, "84.5" becomes "84,5". Left with its ".", it would be refused and read as
// kNoScore.
std::string showScore(Single field) {
    if (field == kNoScore) return {};
    std::string t = runtime::toText(field);
    const char point = boxDecimalPoint();
    for (char& c : t)
        if (c == '.') c = point;
    return t;
}

std::int16_t readSpeechogramNumber(const std::string& box) {
    double v = 0;
    if (box.empty() || !boxNumber(box, v)) return static_cast<std::int16_t>(kNoValue);
    return runtime::toInteger(v);
}
// The score is converted to a whole number before it is stored as a Single, so no fraction typed
// in the box survives.
Single readSpeechogramScore(const std::string& box) {
    double v = 0;
    if (box.empty() || !boxNumber(box, v)) return kNoScore;
    return static_cast<Single>(runtime::toInteger(v));
}

std::int16_t readAverage(const std::string& box) { return readSpeechogramNumber(box); }
std::string showAverage(std::int16_t field) { return field == kNoValue ? std::string() : runtime::toText(field); }

} // namespace binding

namespace {

using namespace binding;

// Turns a list position into the code stored at that position. A negative position, meaning no
// selection, and one past the end both give kNoValue.
template <std::size_t N>
Long readCodeList(std::int16_t selected, const std::array<audiogram::ListItem, N>& items) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= N) return kNoValue;
    return items[static_cast<std::size_t>(selected)].data;
}
// The inverse of readCodeList: the first item with this code gives the position. With codes 10, 20
// and 30, field 20 gives 1, while 25 gives -1 and leaves the list without a selection.
template <std::size_t N>
std::int16_t showCodeList(Long field, const std::array<audiogram::ListItem, N>& items) {
    for (std::size_t i = 0; i < N; ++i)
        if (items[i].data == field) return static_cast<std::int16_t>(i);
    return -1;
}

// These fields hold the list position itself, not a code. A list without a selection leaves the
// field at its earlier value rather than clearing it.
void readPanelList(const audiogram::PanelList& list, Long& field) {
    if (list.ListIndex >= 0) field = list.ListIndex;
}
// Needs ListCount to be set already, since it bounds the field. With four entries, field 3 selects
// position 3, while 4 or -1 selects the default.
void showPanelList(audiogram::PanelList& list, Long field, std::int16_t defaultPosition) {
    list.ListIndex = field >= 0 && field < list.ListCount ? static_cast<std::int16_t>(field) : defaultPosition;
}

// On is stored as -1, the exact value that displayAudiometricSession compares patientRspSwitch
// with; a 1 would show as off.
std::int16_t flag(bool on) { return on ? -1 : 0; }

// One speech test's boxes: the level, masking and score box indexes in its box array (-1 none)
// and the list index k of its word-list and output lists.
struct SpeechBinding {
    // A pointer to member lets one table row serve both the record being filled and the const
    // record being shown.
    SpeechResults TModuleAudioSession::*field;
    int levelBox;  // + e
    int maskBox;   // + e, right and left only; -1 none
    int scoreBox;  // + e; -1 none
    int list;
    int test;      // 0 spcTxt1, 1 spcDiscTxt1, 2 spcDiscTxt2
};

// The ranges for spcTxt1 follow one another without overlap: srtUnaided takes levels 0 to 2 and
// masking 3 and 4, uclUnaided 5 to 7, and so on up to mclAided at 19 to 21. Each discrimination
// test has its own array, with scores in 0 to 2, levels in 3 to 5 and masking in 6 and 7. A new
// row must keep its boxes clear of the others in the same array.
constexpr SpeechBinding kSpeechTests[] = {
    {&TModuleAudioSession::srtUnaided, 0, 3, -1, 0, 0},
    {&TModuleAudioSession::uclUnaided, 5, -1, -1, 1, 0},
    {&TModuleAudioSession::mclUnaided, 8, -1, -1, 2, 0},
    {&TModuleAudioSession::srtAided, 11, 14, -1, 3, 0},
    {&TModuleAudioSession::uclAided, 16, -1, -1, 4, 0},
    {&TModuleAudioSession::mclAided, 19, -1, -1, 5, 0},
    {&TModuleAudioSession::discriminationTest1, 3, 6, 0, 6, 1},
    {&TModuleAudioSession::discriminationTest2, 3, 6, 0, 7, 2},
};

// Gives a reference, so the same lookup serves for reading a box and for assigning to it. The
// index is checked by at(), whose exception ends in the handler of the calling session function.
std::string& speechBox(audiogram::SpeechEntries& s, int test, int index) {
    switch (test) {
    case 1: return s.spcDiscTxt1.at(static_cast<std::size_t>(index));
    case 2: return s.spcDiscTxt2.at(static_cast<std::size_t>(index));
    default: return s.spcTxt1.at(static_cast<std::size_t>(index));
    }
}

// Holds suppressControlEvents at -1 and puts 0 back however the procedure ends.
struct QuietControls {
    // The destructor writes 0, not the earlier value, so these must not be nested: the end of an
    // inner one would switch events back on for the outer one.
    QuietControls() { host::moduleFlags.suppressControlEvents = -1; }
    ~QuietControls() { host::moduleFlags.suppressControlEvents = 0; }
};

constexpr std::size_t kEars = 2, kSoundFieldEars = 3, kRows = kSessionFrequencies;

} // namespace

bool readDisplayedAudiometricSession(TModuleAudioSession& s, SessionWindowData& w,
                                     const host::AudiometricSettings& settings) {
    try {
        // The guard lives inside the try block, so it has ended before the handler shows its
        // message.
        QuietControls quiet;
        s.patientRspSwitch = flag(settings.patientRspSwitch);
        auto& p = w.panel;
        readPanelList(p.InputListL, s.inputSourceL);
        readPanelList(p.InputListR, s.inputSourceR);
        readPanelList(p.SimulatorListL, s.simulatorSelectionL);
        readPanelList(p.SimulatorListR, s.simulatorSelectionR);
        readPanelList(p.OutputListL, s.outputDestinationL);
        readPanelList(p.OutputListR, s.outputDestinationR);
        // The options come in pairs, with the "on" button at the even index and its opposite after
        // it. Reading the even one is enough.
        s.pulsed = flag(p.SSOption1[0]);
        s.warble = flag(p.SSOption1[2]);
        s.outputReversed = flag(p.SSOption1[4]);

        for (std::size_t e = 0; e < kEars; ++e) {
            // The grid numbers run against the ear index: ear 0 is in CrvGrid2 and ear 1 in
            // CrvGrid1. displayAudiometricSession must use the same order.
            audiogram::FlexGridModel& g = e == 0 ? w.grids.CrvGrid2 : w.grids.CrvGrid1;
            for (std::size_t i = 0; i < kRows; ++i) {
                // Data starts below the heading rows; with one fixed row, frequency 0 is in row 1.
                const int row = g.FixedRows() + static_cast<int>(i);
                s.acThresholdText[e][i] = readCellText(g.TextMatrix(row, audiogram::earcol::AcHtl));
                s.acMaskingLevel[e][i] = readMasking(g.TextMatrix(row, audiogram::earcol::AcMasking));
                s.uclText[e][i] = readCellText(g.TextMatrix(row, audiogram::earcol::AcUcl));
                s.bcThresholdText[e][i] = readCellText(g.TextMatrix(row, audiogram::earcol::BcHtl));
                s.bcMaskingLevel[e][i] = readMasking(g.TextMatrix(row, audiogram::earcol::BcMasking));
            }
        }
        w.grids.CrvGrid1.Refresh();
        audiogram::FlexGridModel& sf = w.grids.Grid3;
        for (std::size_t e = 0; e < kSoundFieldEars; ++e)
            for (std::size_t i = 0; i < kRows; ++i) {
                const int row = sf.FixedRows() + static_cast<int>(i);
                // Column 0 is skipped, and the three ears sit side by side within each group:
                // aided in 1 to 3, unaided in 4 to 6, other in 7 to 9. Ear 2 thus uses columns 3,
                // 6 and 9.
                const int col = static_cast<int>(e) + 1;
                s.aidedText[e][i] = readCellText(sf.TextMatrix(row, col));
                s.unaidedText[e][i] = readCellText(sf.TextMatrix(row, col + 3));
                s.otherText[e][i] = readCellText(sf.TextMatrix(row, col + 6));
            }
        sf.Refresh();

        auto& sp = w.speech;
        for (std::size_t e = 0; e < kSoundFieldEars; ++e) {
            const int ei = static_cast<int>(e);
            for (const SpeechBinding& b : kSpeechTests) {
                TModuleSpeechResult& r = (s.*b.field)[e];
                r.level = readSpeechNumber(speechBox(sp, b.test, b.levelBox + ei));
                // There is no masking box for the third ear. Without the ear check, srtUnaided
                // would take box 3 + 2 = 5, which is the first level box of uclUnaided. The third
                // ear's maskLevel keeps its earlier value.
                if (b.maskBox >= 0 && e < kEars) r.maskLevel = readSpeechNumber(speechBox(sp, b.test, b.maskBox + ei));
                if (b.scoreBox >= 0) r.score = readScore(speechBox(sp, b.test, b.scoreBox + ei));
                // The list index does not depend on the ear, so all three ears of a test receive
                // the same word list and output.
                r.wordList = readCodeList(sp.SrtWLCmb[static_cast<std::size_t>(b.list)], audiogram::wordListItems());
                r.output = readCodeList(sp.SrtOutputCmb[static_cast<std::size_t>(b.list)], audiogram::outputItems());
                if (b.test > 0) {
                    const std::size_t t = static_cast<std::size_t>(b.test - 1);
                    // Test 1 has the button pair 0 and 1, test 2 the pair 2 and 3; the first of
                    // each pair means aided.
                    r.aidedCondition = sp.dscrAidCond[2 * t] ? 1 : 0;
                    r.withNoise = sp.SSCheckWN1[t] ? 1 : 0;
                }
            }
        }

        for (std::size_t e = 0; e < kEars; ++e) {
            s.ptAverage2Freq[e] = readAverage(w.averages.PtAvg2Text[e]);
            s.reliabilityNotes[e] = w.notes.reliabilityText[e];
            s.earNotes[e] = w.notes.notesText[e];
        }
        s.specialTestNotes1 = w.notes.STtext[0];
        s.specialTestNotes2 = w.notes.STtext[1];

        for (std::size_t e = 0; e < kSessionEars; ++e)
            for (std::size_t r = 0; r < kSpeechogramRows; ++r) {
                TModuleSpeechogramPoint& pt = s.speechogram[e][r];
                const auto& boxes = sp.speechTxt[e];
                pt.intensity1 = kNoValue;
                // The level belongs to the row, not to the ear, so row r gives the same intensity1
                // to each ear.
                const std::int32_t level = sp.rowLevel(static_cast<int>(r));
                if (level != kNoValue) pt.intensity1 = level;
                // Each row takes three neighbouring boxes, for words, correct words and score: row
                // 2 uses boxes 6, 7 and 8.
                pt.words = readSpeechogramNumber(boxes[3 * r]);
                pt.correctWords = readSpeechogramNumber(boxes[3 * r + 1]);
                pt.scorePct = readSpeechogramScore(boxes[3 * r + 2]);
            }
        return true;
    } catch (...) {
        host::moduleFlags.suppressControlEvents = 0;
        host::showErrorMessage("readDisplayedAudiometricSession_ER: ", false, 0);
        return false;
    }
}

bool displayAudiometricSession(const TModuleAudioSession& s, SessionWindowData& w, SessionWindow& procedures) {
    try {
        QuietControls quiet;
        procedures.checkAllCurveTypeBoxes();
        auto& p = w.panel;
        p.PRCheckBox = s.patientRspSwitch == -1;
        showPanelList(p.InputListL, s.inputSourceL, 0);
        // The output lists fall back to position 1 when the field fits no entry, the input and
        // simulator lists to position 0.
        showPanelList(p.OutputListL, s.outputDestinationL, 1);
        showPanelList(p.SimulatorListL, s.simulatorSelectionL, 0);
        showPanelList(p.InputListR, s.inputSourceR, 0);
        showPanelList(p.OutputListR, s.outputDestinationR, 1);
        showPanelList(p.SimulatorListR, s.simulatorSelectionR, 0);
        const std::int16_t pairs[3] = {s.pulsed, s.warble, s.outputReversed};
        for (std::size_t k = 0; k < 3; ++k) {
            // Both buttons of a pair are set, so exactly one is on: k = 1 sets buttons 2 and 3.
            // Any nonzero field counts as on.
            p.SSOption1[2 * k] = pairs[k] != 0;
            p.SSOption1[2 * k + 1] = pairs[k] == 0;
        }
        // Sent once the whole panel is filled, so that a listener does not see a half-updated one.
        p.changed.notify();

        for (std::size_t e = 0; e < kEars; ++e) {
            audiogram::FlexGridModel& g = e == 0 ? w.grids.CrvGrid2 : w.grids.CrvGrid1;
            for (std::size_t i = 0; i < kRows; ++i) {
                const int row = g.FixedRows() + static_cast<int>(i);
                g.setTextMatrix(row, audiogram::earcol::AcHtl, showCellText(s.acThresholdText[e][i]));
                g.setTextMatrix(row, audiogram::earcol::AcMasking, showMasking(s.acMaskingLevel[e][i]));
                g.setTextMatrix(row, audiogram::earcol::AcUcl, showCellText(s.uclText[e][i]));
                g.setTextMatrix(row, audiogram::earcol::BcHtl, showCellText(s.bcThresholdText[e][i]));
                g.setTextMatrix(row, audiogram::earcol::BcMasking, showMasking(s.bcMaskingLevel[e][i]));
            }
        }
        w.grids.CrvGrid1.Refresh();
        audiogram::FlexGridModel& sf = w.grids.Grid3;
        for (std::size_t e = 0; e < kSoundFieldEars; ++e)
            for (std::size_t i = 0; i < kRows; ++i) {
                const int row = sf.FixedRows() + static_cast<int>(i);
                const int col = static_cast<int>(e) + 1;
                sf.setTextMatrix(row, col, showCellText(s.aidedText[e][i]));
                sf.setTextMatrix(row, col + 3, showCellText(s.unaidedText[e][i]));
                sf.setTextMatrix(row, col + 6, showCellText(s.otherText[e][i]));
            }
        sf.Refresh();

        auto& sp = w.speech;
        for (std::size_t e = 0; e < kSoundFieldEars; ++e) {
            const int ei = static_cast<int>(e);
            for (const SpeechBinding& b : kSpeechTests) {
                const TModuleSpeechResult& r = (s.*b.field)[e];
                speechBox(sp, b.test, b.levelBox + ei) = showSpeechNumber(r.level);
                if (b.maskBox >= 0 && e < kEars) speechBox(sp, b.test, b.maskBox + ei) = showSpeechNumber(r.maskLevel);
                if (b.scoreBox >= 0) speechBox(sp, b.test, b.scoreBox + ei) = showScore(r.score);
                // One list serves three ears, so each pass of the ear loop replaces the selection,
                // and the one that remains is that of ear 2.
                sp.SrtWLCmb[static_cast<std::size_t>(b.list)] = showCodeList(r.wordList, audiogram::wordListItems());
                sp.SrtOutputCmb[static_cast<std::size_t>(b.list)] = showCodeList(r.output, audiogram::outputItems());
                if (b.test > 0) {
                    const std::size_t t = static_cast<std::size_t>(b.test - 1);
                    sp.dscrAidCond[2 * t] = r.aidedCondition != 0;
                    sp.dscrAidCond[2 * t + 1] = r.aidedCondition == 0;
                    sp.SSCheckWN1[t] = r.withNoise != 0;
                }
            }
        }

        for (std::size_t e = 0; e < kEars; ++e) {
            w.averages.PtAvg2Text[e] = showAverage(s.ptAverage2Freq[e]);
            w.notes.reliabilityText[e] = s.reliabilityNotes[e];
            w.notes.notesText[e] = s.earNotes[e];
        }
        w.notes.STtext[0] = s.specialTestNotes1;
        w.notes.STtext[1] = s.specialTestNotes2;
        w.averages.changed.notify();
        w.notes.changed.notify();

        // Clears the row selections first, because the loop below fills only rows that are still
        // negative; a selection from an earlier session would otherwise stay.
        sp.speechAmpCmb.fill(-1);
        for (std::size_t e = 0; e < kSessionEars; ++e)
            for (std::size_t r = 0; r < kSpeechogramRows; ++r) {
                const TModuleSpeechogramPoint& pt = s.speechogram[e][r];
                // The first ear whose level gives the row a selection decides it. Later ears are
                // tried only while the row has none.
                if (sp.speechAmpCmb[r] < 0) sp.selectRowLevel(static_cast<int>(r), pt.intensity1);
                auto& boxes = sp.speechTxt[e];
                boxes[3 * r] = showSpeechNumber(pt.words);
                boxes[3 * r + 1] = showSpeechNumber(pt.correctWords);
                boxes[3 * r + 2] = showScore(pt.scorePct);
            }
        sp.changed.notify();

        // Runs last, when the grids handed to it already hold this session's cells.
        audiogram::RecdReddEntry(w.recdBoxes, w.realEar, w.ear, w.grids).displayAudiometricCurveData();
        return true;
    } catch (...) {
        host::moduleFlags.suppressControlEvents = 0;
        host::showErrorMessage("displayAudiometricSession_ERR: ", false, 0);
        return false;
    }
}

} // namespace zam::noahdata
