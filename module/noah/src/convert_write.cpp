// The session record to a format-200 record: tone curves, speech audiograms and the
// module's private record.
#include "noahdata/classification.h"
#include "noahdata/converters.h"
#include "noahdata/session_records.h"
#include "noahdata/text_words.h"

#include "host/error_report.h"
#include "host/pictures.h"
#include "runtime/codepage.h"
#include "runtime/numbers.h"

#include <optional>

namespace zam::noahdata {

namespace {

using runtime::toInteger;
constexpr std::size_t kFrequencies = kSessionFrequencies;
// One conversion stays within the tone bounds: five threshold kinds for three ears need at most 15
// of the 18 slots, and the uncomfortable curves at most 3 of the 6.
constexpr std::size_t kThresholdSlots = 18, kUCLSlots = 6, kSpeechSlots = 12;

// ---- Tone curves.

struct ToneLevel {
    double level;
    bool noResponse;
};

// A numeric text is a level, rounded to whole dB; any other text is a no-response point
// whose level is the text after its first character, when that is numeric.
std::optional<ToneLevel> parseLevel(const std::string& text) {
    // Neither text gives a point, so the caller skips that frequency.
    if (text.empty() || text == kNoCurveText) return std::nullopt;
    if (runtime::isNumeric(text)) return ToneLevel{runtime::roundHalfEven(runtime::toDouble(text)), false};
    const std::u32string chars = runtime::utf8ToChars(text);
    // The cut is made by characters, not bytes, so a first character of several UTF-8 bytes goes
    // as a whole: "x65" leaves "65" and becomes a no-response point at 65 dB. The empty text, on
    // which substr(1) would throw, has already returned above.
    const std::string rest = runtime::charsToUtf8(std::u32string_view(chars).substr(1));
    if (!runtime::isNumeric(rest)) return std::nullopt;
    return ToneLevel{runtime::roundHalfEven(runtime::toDouble(rest)), true};
}

// Uncomfortable alone goes to ToneUCLAudiogram under its own counter; the other five kinds share
// ToneTHRAudiogram.
enum class ToneKind { AirConduction, BoneConduction, Aided, Unaided, Other, Uncomfortable };

// The next free index in each of the two arrays. One object serves every ear and kind of a
// conversion, so curves are packed and a missing curve leaves no gap.
struct ToneSlots {
    std::size_t thresholds = 0, uncomfortable = 0;
};

// Turns one ear's texts of one kind into the next free audiogram. A curve without any text takes
// no slot, but one with some text takes a slot even if none of it yields a point. Points beyond
// the last one written keep what the record held, so the record has to arrive with its slots
// unset, as initAudioSession200 leaves them.
void writeToneCurve(const TModuleAudioSession& s, TAudioSession200& r, std::size_t e, ToneKind kind,
                    ToneSlots& slots) {
    const std::array<std::string, kFrequencies>* texts = nullptr;
    // Stays null for the four kinds without masking levels, which therefore never get the M code
    // or a second channel.
    const std::array<std::int16_t, kFrequencies>* maskingSource = nullptr;
    std::string code;
    switch (kind) {
    case ToneKind::AirConduction:
        texts = &s.acThresholdText[e], maskingSource = &s.acMaskingLevel[e], code = "AC";
        break;
    case ToneKind::BoneConduction:
        texts = &s.bcThresholdText[e], maskingSource = &s.bcMaskingLevel[e], code = "BC";
        break;
    case ToneKind::Aided: texts = &s.aidedText[e], code = "AHL"; break;
    case ToneKind::Unaided: texts = &s.unaidedText[e], code = "UAHL"; break;
    case ToneKind::Other: texts = &s.otherText[e], code = "OHL"; break;
    case ToneKind::Uncomfortable: texts = &s.uclText[e], code = "UL"; break;
    }

    // A local copy, because gaps are filled with 0 further down and the session is const.
    std::array<std::int16_t, kFrequencies> masking;
    masking.fill(kNoValue);
    bool hasMasking = false;
    if (maskingSource) {
        masking = *maskingSource;
        // A single masking level is enough to make the whole curve masked, so AC becomes ACM.
        for (std::int16_t m : masking) hasMasking = hasMasking || m != kNoValue;
    }
    if (hasMasking) code += "M";
    // The binaural ear keeps the masked code (both routes binaural) but no masking in its points.
    const bool masked = hasMasking && e != 2;

    bool hasData = false;
    for (const std::string& t : *texts) hasData = hasData || (t != kNoCurveText && !t.empty());
    if (!hasData) return;

    const bool ucl = kind == ToneKind::Uncomfortable;
    // Taken by reference so that the increment at the end advances the counter of the array being
    // written.
    std::size_t& slot = ucl ? slots.uncomfortable : slots.thresholds;
    if (slot >= (ucl ? kUCLSlots : kThresholdSlots)) return;
    TToneTHRAudiogram& a = ucl ? r.ToneUCLAudiogram[slot] : r.ToneTHRAudiogram[slot];

    // In a masked curve, a frequency that has a threshold but no masking level counts as masked
    // with 0, so its point carries 0 and not the unset word.
    if (masked)
        for (std::size_t f = 0; f < kFrequencies; ++f)
            if ((*texts)[f] != kNoCurveText && masking[f] == kNoValue) masking[f] = 0;

    // Starting from the unset condition keeps the fields that setAUDMeasCond leaves alone at their
    // unset values; createInitConditions must have run before.
    TMeasCond c = initConditions.measCond;
    setAUDMeasCond(code, c, static_cast<std::int32_t>(e), s.pulsed != 0);
    a.measCond = c;

    std::size_t k = 0;
    // k moves only when a point is written, so values at the third and fifth frequencies land in
    // points 0 and 1. Writing stops after 13 points.
    for (std::size_t f = 0; f < kFrequencies && k < 13; ++f) {
        const auto level = parseLevel((*texts)[f]);
        if (!level) continue;
        const std::int32_t freq = host::audiometricFrequencies[f];
        if (freq <= 0 || freq >= 32767) continue;
        // Both bounds are exclusive: -49 passes and -50 does not. A refused level is skipped
        // before k moves, so it leaves no hole in the curve.
        if (!(level->level > -50 && level->level < 32767 && level->level != 999)) continue;
        TTonePoint& p = a.curve[k++];
        p.Freq1 = static_cast<Integer>(freq);
        // Intensities are stored in tenths of a dB: a level of 45 becomes 450.
        p.Intensity1 = toInteger(level->level * 10);
        p.Status = level->noResponse ? ps_NoResponse : ps_NoStatus;
        if (masked) {
            const std::int16_t m = masking[f];
            // The masking belongs to the same frequency as the tone, so both channels carry the
            // same value.
            p.Freq2 = p.Freq1;
            // A masking level of 30 is stored as 300; a missing or negative one gives the unset
            // word.
            p.Intensity2 = (m != kNoValue && m >= 0 && m < 32767) ? toInteger(m * 10.0) : kUnsetWord;
        } else {
            // Points without masking, the binaural ones included, have 0 as second frequency,
            // while the second intensity is the unset word.
            p.Freq2 = 0;
            p.Intensity2 = kUnsetWord;
        }
    }
    ++slot;
}

// The loop order fixes the slot order: all kinds of ear 0 come first, then ear 1, then the
// binaural ear 2.
void writeTones(const TModuleAudioSession& s, TAudioSession200& r) {
    ToneSlots slots;
    for (std::size_t e = 0; e < 3; ++e)
        for (ToneKind kind : {ToneKind::AirConduction, ToneKind::BoneConduction, ToneKind::Aided, ToneKind::Unaided,
                              ToneKind::Other, ToneKind::Uncomfortable})
            writeToneCurve(s, r, e, kind, slots);
}

// ---- Speech audiograms.

bool unset(double v) { return v == kUnsetWord || v == kNoValue; }

// Writes the speech results in two passes over the three ears: the first takes the aided results
// and discriminationTest1, the second the unaided ones and discriminationTest2. The counters and
// the aid flag live on between calls, so an object is good for a single run.
struct SpeechWriter {
    // The object is built by position from the session and the record, so these two members have
    // to stay first and in this order.
    const TModuleAudioSession& s;
    TAudioSession200& r;
    std::int32_t aidFlag = 0;  // of the speech audiogram handled last
    std::size_t discrimination = 0, ucl = 0, mcl = 0, srt = 0;

    // The condition from the ear, aid flag and output, then the pass's condition and the word list.
    template <class A>
    void fillCondition(A& a, std::size_t e, const TModuleSpeechResult& src, EnTCondition condition) {
        // Each writer sets aidFlag before coming here. The call runs first so that the two
        // assignments below have the last word on Condition1 and AUXParm1.
        FindSpeechMeasType(a.measCond, static_cast<std::int32_t>(e), aidFlag, src.output);
        a.measCond.Condition1 = condition;
        a.measCond.AUXParm1 = src.wordList == kNoValue ? ta_Unknown : EnTAUXParm(toInteger(src.wordList));
    }

    template <class A>
    static void speechMasking(A& a, double masking) {
        a.curve[0].Intensity2 = toInteger(masking * 10);
        a.measCond.SignalType2 = st_SN;
        a.measCond.dBWeighting2 = dw_HTL;
        // Reads the output that fillCondition has set, so the masking has to be written after it.
        // Masking for a tone on so_ACL goes to so_ACR and the reverse; any other output is used
        // for both channels.
        const EnTSignalOutput out = a.measCond.SignalOuput1;
        a.measCond.SignalOuput2 = out == so_ACL ? so_ACR : out == so_ACR ? so_ACL : out;
    }

    void writeDiscrimination(std::size_t e, const TModuleSpeechResult& src, bool firstPass) {
        // A value other than 0 or 1 keeps the flag of the audiogram handled before: ear 1 of the
        // first pass would inherit the 1 that writeSRT set for ear 0.
        if (src.aidedCondition == 0) aidFlag = 0;
        else if (src.aidedCondition == 1) aidFlag = 1;
        if (discrimination >= kSpeechSlots) return;
        const double score = runtime::roundHalfEven(src.score);
        const double level = src.level, masking = src.maskLevel;
        // The result is dropped here when both values are missing; if just one is, the validity
        // check below decides.
        if (unset(score) && unset(level)) return;
        if (!isAudSRTDataValid(level, "DISCRLEVEL") || !isAudSRTDataValid(score, "DISCRSCR")) return;
        TSpeechDLAudiogram& a = r.SpeechDLAudiogram[discrimination];
        fillCondition(a, e, src, firstPass ? hc_NoCondition : conditionOfAidFlag(aidFlag));
        // The score is stored in hundredths of a percent and the level in tenths of a dB: 85
        // becomes 8500 and 65 becomes 650.
        a.curve[0].ScorePct = toInteger(score * 100);
        a.curve[0].Intensity1 = toInteger(level * 10);
        if (!unset(masking) && isAudSRTDataValid(masking, "DISCRMASK")) speechMasking(a, masking);
        ++discrimination;
    }

    template <class A, std::size_t N>
    void writeComfortLevel(std::array<A, N>& slots, std::size_t& count, std::size_t e, const TModuleSpeechResult& src,
                           bool firstPass, const char* key) {
        aidFlag = firstPass ? 1 : 0;
        if (count >= kSpeechSlots) return;
        // A missing level marks the current slot as unset without counting it, so the next valid
        // result takes the same slot.
        if (unset(src.level)) {
            slots[count].curve[0].Intensity1 = kUnsetWord;
        } else if (isAudSRTDataValid(src.level, key)) {
            fillCondition(slots[count], e, src, firstPass ? hc_NoCondition : hc_UnAided);
            slots[count].curve[0].Intensity1 = toInteger(src.level * 10.0);
            ++count;
        }
    }

    void writeSRT(std::size_t e, const TModuleSpeechResult& src, bool firstPass) {
        aidFlag = firstPass ? 1 : 0;
        if (srt < kSpeechSlots) {
            TSpeechSRTAudiogram& a = r.SpeechSRTAudiogram[srt];
            if (unset(src.level)) {
                a.curve[0].Intensity1 = kUnsetWord;
            } else if (isAudSRTDataValid(src.level, "SRTHTL")) {
                fillCondition(a, e, src, firstPass ? hc_NoCondition : hc_UnAided);
                a.curve[0].Intensity1 = toInteger(src.level * 10.0);
                if (unset(src.maskLevel))
                    a.curve[0].Intensity2 = kUnsetWord;
                else if (isAudSRTDataValid(src.maskLevel, "SRTML"))
                    speechMasking(a, src.maskLevel);
            }
        }
        // Counted even when the ear has no valid level, because here the position tells pass and
        // ear: ear 1 of the second pass belongs in slot 4. Counting just the valid results would
        // move later ears into the wrong slots.
        ++srt;  // the aided SRTs sit in slots 0 to 2, the unaided ones in 3 to 5
    }

    void run() {
        // The pass has to be the outer loop, since it puts the three aided SRTs ahead of the
        // unaided ones.
        for (const bool firstPass : {true, false}) {
            for (std::size_t e = 0; e < 3; ++e) {
                writeDiscrimination(e, (firstPass ? s.discriminationTest1 : s.discriminationTest2)[e], firstPass);
                writeComfortLevel(r.SpeechUCLAudiogram, ucl, e, (firstPass ? s.uclAided : s.uclUnaided)[e],
                                  firstPass, "SRTUCL");
                writeComfortLevel(r.SpeechMCLAudiogram, mcl, e, (firstPass ? s.mclAided : s.mclUnaided)[e],
                                  firstPass, "SRTMCL");
                writeSRT(e, (firstPass ? s.srtAided : s.srtUnaided)[e], firstPass);
            }
        }
    }
};

// ---- Private record.

void putSettings(const TModuleSpeechResult& src, std::array<Integer, 2>& wl, std::array<Integer, 2>& output,
                 std::array<Integer, 2>& aidCond, std::array<Integer, 2>& noise, std::size_t set) {
    // The index set picks the column: 0 takes the unaided results and discriminationTest1, 1 the
    // aided ones and discriminationTest2.
    wl[set] = toInteger(src.wordList);
    output[set] = toInteger(src.output);
    aidCond[set] = src.aidedCondition;
    noise[set] = src.withNoise;
}

// A speechogram value: none gives the unset word, a valid one is stored, an invalid one left unset.
Integer speechogramWord(double value, const char* key) {
    // Values go into the private record unscaled, unlike the tenths and hundredths of the public
    // audiograms.
    if (value == kNoValue) return kUnsetWord;
    if (isAudSRTDataValid(value, key)) return toInteger(value);
    return kUnsetWord;
}

Integer realEarWord(double value) {
    return audiogram::isNoRealEarValue(value) ? kUnsetWord : toInteger(value);
}

void writePrivate(const TModuleAudioSession& s, TKorvaAUD200Private& p, const audiogram::RealEarValues& realEar) {
    auto& sp = p.speechSettings;
    // The settings come from ear 0 alone and stand for the whole session.
    putSettings(s.srtUnaided[0], sp.SRTWL, sp.SRTOutput, sp.SRTAidCond, sp.SRTNoise, 0);
    putSettings(s.uclUnaided[0], sp.UCLWL, sp.UCLOutput, sp.UCLAidCond, sp.UCLNoise, 0);
    putSettings(s.mclUnaided[0], sp.MCLWL, sp.MCLOutput, sp.MCLAidCond, sp.MCLNoise, 0);
    putSettings(s.discriminationTest1[0], sp.DiscrWL, sp.DiscrOutput, sp.DiscrAidCond, sp.DiscrNoise, 0);
    putSettings(s.srtAided[0], sp.SRTWL, sp.SRTOutput, sp.SRTAidCond, sp.SRTNoise, 1);
    putSettings(s.uclAided[0], sp.UCLWL, sp.UCLOutput, sp.UCLAidCond, sp.UCLNoise, 1);
    putSettings(s.mclAided[0], sp.MCLWL, sp.MCLOutput, sp.MCLAidCond, sp.MCLNoise, 1);
    putSettings(s.discriminationTest2[0], sp.DiscrWL, sp.DiscrOutput, sp.DiscrAidCond, sp.DiscrNoise, 1);

    auto& g = p.generalSettings;
    // Pairs the right and left fields by reference, so that one loop can fill them; index 0 is the
    // right ear.
    struct EarWords {
        std::array<Integer, 100>& notes;
        std::array<Integer, 20>& reliability;
        Integer& average2;
        Integer& average3;
    };
    const EarWords ears[] = {{g.notesR, g.reliabilityR, g.ptAvgVal2FreqR, g.ptAvgVal3FreqR},
                             {g.notesL, g.reliabilityL, g.ptAvgVal2FreqL, g.ptAvgVal3FreqL}};
    for (std::size_t k = 0; k < 2; ++k) {
        // Empty ear notes leave the words as they were, whereas the reliability text is written
        // even when it is empty.
        if (!s.earNotes[k].empty()) putTextWords(s.earNotes[k], ears[k].notes);
        putTextWords(s.reliabilityNotes[k], ears[k].reliability);
        // A missing average leaves the field at the unset word from initAudioSession200.
        if (s.ptAverage2Freq[k] != kNoValue) ears[k].average2 = s.ptAverage2Freq[k];
        if (s.ptAverage3Freq[k] != kNoValue) ears[k].average3 = s.ptAverage3Freq[k];
        // These texts belong to the session and not to an ear, so they are written in one round of
        // the loop.
        if (k == 0) {
            putTextWords(s.specialTestNotes1, g.SpecialTest1);
            putTextWords(s.specialTestNotes2, g.SpecialTest2);
        }
    }

    for (std::size_t e = 0; e < kSessionEars; ++e) {
        for (std::size_t row = 0; row < kSpeechogramRows; ++row) {
            const TModuleSpeechogramPoint& m = s.speechogram[e][row];
            TKorvaAUD_TSpeechPoint& w = p.speechogram[e].speechData[row];
            w.correctWords = speechogramWord(m.correctWords, "speechogramcount");
            w.Words = speechogramWord(m.words, "speechogramcount");
            w.ScorePct = speechogramWord(runtime::roundHalfEven(m.scorePct), "speechogramcount");
            w.Intensity1 = speechogramWord(m.intensity1, "DISCRLEVEL");
            w.Intensity2 = speechogramWord(m.intensity2, "DISCRLEVEL");
        }
    }

    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t j = 0; j < audiogram::kRealEarFrequencies; ++j) {
            p.RECD[k].vals[j] = realEarWord(realEar.RECDValues[k][j]);
            p.REDD[k].vals[j] = realEarWord(realEar.REDDValues[k][j]);
        }
    }
}

} // namespace

// Fills the record in place and expects it to be initialised already, because missing values are
// mostly skipped and not overwritten. After an exception the message is shown and false comes
// back, but whatever was written until then stays in the record.
bool convertKorvaAUDtoNoahAUD(const TModuleAudioSession& session, TAudioSession200& record,
                              const audiogram::RealEarValues& realEar) {
    host::PushBusyPointer();
    try {
        writeTones(session, record);
        SpeechWriter{session, record}.run();
        writePrivate(session, record.KORVAPrivateDATA, realEar);
        host::PopPointer();
        return true;
    } catch (...) {
        host::showErrorMessage("convertKorvaAUDtoNoahAUD_ERR: ", false);
        return false;
    }
}

} // namespace zam::noahdata
