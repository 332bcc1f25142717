// Noah records to the session record: tone thresholds and uncomfortable levels, the speech
// audiograms and, for format 200 with the module's private data, the private record.
#include "noahdata/classification.h"
#include "noahdata/converters.h"
#include "noahdata/session_records.h"
#include "noahdata/text_words.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "runtime/numbers.h"

#include <array>
#include <optional>
#include <type_traits>

namespace zam::noahdata {

namespace {

using runtime::roundHalfEven;
constexpr std::size_t kFrequencies = kSessionFrequencies;

// What the points of one tone audiogram give per frequency index.
struct CollectedPoints {
    // Indexed by frequency; kNoScore marks a frequency without a point, since 0 is a valid level.
    std::array<Single, kFrequencies> level;
    std::array<bool, kFrequencies> noResponse{};
    std::array<Single, kFrequencies> masking;
    CollectedPoints() {
        level.fill(kNoScore);
        masking.fill(kNoScore);
    }
};

// Empty for an unset frequency and for one outside the session's range, so a present result can
// index the per-frequency arrays.
std::optional<std::size_t> frequencyIndex(Integer freq) {
    if (freq == kUnsetWord) return std::nullopt;
    const std::int16_t i = host::getFrequencyIndex(static_cast<double>(freq));
    if (i < 0 || i >= static_cast<std::int16_t>(kFrequencies)) return std::nullopt;
    return static_cast<std::size_t>(i);
}

// Gathers the usable points by frequency. When two points share a frequency, the later one
// replaces both level and response mark of the earlier. A skipped point loses its masking too,
// because the checks on the tone come first.
CollectedPoints collectPoints(const std::array<TTonePoint, 24>& curve, bool masked) {
    CollectedPoints c;
    for (const TTonePoint& p : curve) {
        if (p.Status == ps_NotMeasurable || p.Status == ps_DidNotTest || p.Status == ps_CouldNotTest) continue;
        const Single level = static_cast<Single>(p.Intensity1) / 10;
        // Intensities are tenths: 450 gives 45. The unset word and a raw 999 are dropped, as is a
        // level of -50 or lower.
        if (!(level > -50) || p.Intensity1 == kUnsetWord || p.Intensity1 == 999) continue;
        const auto index = frequencyIndex(p.Freq1);
        if (!index) continue;
        c.level[*index] = level;
        c.noResponse[*index] = p.Status == ps_NoResponse;
        if (!masked) continue;
        const Single masking = static_cast<Single>(p.Intensity2) / 10;
        // Masking is filed under its own frequency, Freq2, which may differ from the tone's; an
        // unset or unknown Freq2 drops the masking but keeps the level.
        const auto index2 = frequencyIndex(p.Freq2);
        if (masking > -50 && p.Intensity2 != kUnsetWord && index2) c.masking[*index2] = masking;
    }
    return c;
}

// The text is cleared first, so nothing of an earlier value remains. A level of 85 with no
// response becomes *85.
void writeLevelText(std::string& text, Single level, bool noResponse) {
    text.clear();
    if (level == kNoScore || level == kUnsetWord) {
        text += kNoCurveText;
        return;
    }
    if (noResponse) text += '*';
    runtime::appendText(text, level);
}

// Writes every frequency, also those without a point, so a curve replaces the former one
// completely instead of mixing with it.
void writeTexts(std::array<std::string, kFrequencies>& texts, const CollectedPoints& c) {
    for (std::size_t f = 0; f < kFrequencies; ++f) writeLevelText(texts[f], c.level[f], c.noResponse[f]);
}

void writeMasking(std::array<std::int16_t, kFrequencies>& masking, const CollectedPoints& c) {
    for (std::size_t f = 0; f < kFrequencies; ++f)
        masking[f] = c.masking[f] == kNoScore ? std::int16_t(kNoValue) : runtime::toInteger(c.masking[f]);
}

// The two overloads let the templates below treat slots of both formats alike.
bool unusedSlot(const TMeasCond& c) { return CheckInitCondition(c); }
bool unusedSlot(const TMeasCond100& c) { return CheckInitConditionAUD100(c); }

// The ear slot of a threshold code; none for a code that fills nothing.
std::optional<std::size_t> earOfCode(ToneCurveCode code) {
    using namespace curve_code;
    // 0 is right, 1 left and 2 binaural. Masking curve codes and NotUsable have no ear, so
    // readThresholds skips them.
    switch (code) {
    case UnaidedBin: case AidedBin: case OtherBin: return 2;
    case UnaidedL: case AidedL: case OtherL: case ACL: case ACLMasked: case BCL: case BCLMasked: return 1;
    case UnaidedR: case AidedR: case OtherR: case ACR: case ACRMasked: case BCR: case BCRMasked: return 0;
    default: return std::nullopt;
    }
}

// Copies the first carried slots into the session; the first usable slot of a code wins and later
// ones are skipped. Masked and unmasked codes are tracked apart although they fill the same texts,
// so of an ACR and an ACRMasked slot the later one's text stays. carried must not exceed N.
template <class A, std::size_t N>
void readThresholds(TModuleAudioSession& s, const std::array<A, N>& slots, std::size_t carried) {
    using namespace curve_code;
    std::array<bool, Last + 1> taken{};
    for (std::size_t i = 0; i < carried; ++i) {
        const A& a = slots[i];
        if (FindIFNoDATA(a) || unusedSlot(a.measCond)) continue;
        const bool masked = FindIFAudMasked(a.measCond, a.curve);
        std::int32_t maskingCode = 0;
        const ToneCurveCode code = FindTHRAudType(a.measCond, maskingCode, masked);
        const auto ear = earOfCode(code);
        // The ear is tested first, so a code that fills nothing is never used as an index into
        // taken.
        if (!ear || taken[static_cast<std::size_t>(code)]) continue;
        const CollectedPoints c = collectPoints(a.curve, masked);
        const std::size_t e = *ear;
        switch (code) {
        case UnaidedBin: case UnaidedL: case UnaidedR: writeTexts(s.unaidedText[e], c); break;
        case AidedBin: case AidedL: case AidedR: writeTexts(s.aidedText[e], c); break;
        case OtherBin: case OtherL: case OtherR: writeTexts(s.otherText[e], c); break;
        case ACR: case ACL: writeTexts(s.acThresholdText[e], c); break;
        case ACRMasked: case ACLMasked:
            writeTexts(s.acThresholdText[e], c);
            writeMasking(s.acMaskingLevel[e], c);
            break;
        case BCR: case BCL: writeTexts(s.bcThresholdText[e], c); break;
        case BCRMasked: case BCLMasked:
            writeTexts(s.bcThresholdText[e], c);
            writeMasking(s.bcMaskingLevel[e], c);
            break;
        default: break;
        }
        taken[static_cast<std::size_t>(code)] = true;
    }
}

// A later uncomfortable-level audiogram of the same ear replaces an earlier one.
template <class A, std::size_t N>
void readUncomfortableLevels(TModuleAudioSession& s, const std::array<A, N>& slots) {
    // The loop takes six slots whatever N is, so an array passed here needs at least six.
    for (std::size_t i = 0; i < 6; ++i) {
        const A& a = slots[i];
        if (unusedSlot(a.measCond)) continue;
        const ToneCurveCode code = FindUCLAudType(a.measCond);
        if (code != curve_code::UCLR && code != curve_code::UCLL) continue;
        // Right goes to index 0, left to 1. Masking is not collected for these curves, hence
        // false.
        writeTexts(s.uclText[code == curve_code::UCLR ? 0 : 1], collectPoints(a.curve, false));
    }
}

// The first speech audiogram that reaches a slot of a target array is the one that stays.
struct SpeechTaken {
    // One flag per ear and target array. A single object has to serve all slots of a record, or a
    // later audiogram would replace an earlier one.
    std::array<bool, kSessionEars> srtAided{}, srtUnaided{}, uclAided{}, uclUnaided{}, mclAided{}, mclUnaided{},
        test1{}, test2{};
};

// Runs FindSpeechDataCONDITION once and holds its results together; result is -1 when the route
// names no ear.
struct SpeechCondition {
    std::int32_t ear = 0, aidFlag = 0, wordList = 0, outputKind = 0;
    std::int16_t result = 0;
    explicit SpeechCondition(const TMeasCond100& c) { result = FindSpeechDataCONDITION(c, ear, aidFlag, wordList, outputKind); }
};

constexpr Long kUnsetLong = kUnsetWord;
Long orNoValue(Long v) { return v == kUnsetLong ? kNoValue : v; }

// The mean of the set, non-zero values of a field over the points, each sum rounded.
template <class Points, class Field>
Long roundedMean(const Points& curve, Field field) {
    // Words 455 and 445 are 45.5 and 44.5: the sum goes from 45.5 to 46, then from 90.5 to 90,
    // both rounded half to even, and 90 / 2 gives 45.
    double sum = 0;
    int count = 0;
    for (const auto& p : curve) {
        const Integer v = p.*field;
        // Zero is passed over like an unset word and does not lower the mean.
        if (v == kUnsetWord || v == 0) continue;
        sum = roundHalfEven(sum + v / 10.0);
        ++count;
    }
    // With no value counted the sum is still 0, so this return also prevents a division by zero.
    if (sum == 0 || sum == kUnsetWord) return kUnsetLong;
    return static_cast<Long>(roundHalfEven(sum / count));
}

template <class A>
void readSRT(TModuleAudioSession& s, const A& a, SpeechTaken& taken) {
    const SpeechCondition c(a.measCond);
    Long level = kUnsetLong, masking = kUnsetLong;
    if (!unusedSlot(a.measCond)) {
        level = roundedMean(a.curve, &TSpeechPoint::Intensity1);
        masking = roundedMean(a.curve, &TSpeechPoint::Intensity2);
    }
    // A mean of 0 is treated as no result, so the slot leaves the session and the flags untouched.
    if (level == kUnsetLong || level == 0) return;
    const bool aided = c.aidFlag == 1;
    auto& flags = aided ? taken.srtAided : taken.srtUnaided;
    const auto e = static_cast<std::size_t>(c.ear);
    if (flags[e]) return;
    TModuleSpeechResult& r = (aided ? s.srtAided : s.srtUnaided)[e];
    r.aidedCondition = aided ? 1 : 0;
    r.level = level;
    r.maskLevel = orNoValue(masking);
    r.output = c.outputKind;
    r.wordList = c.wordList;
    flags[e] = true;
}

// Serves the UCL and the MCL arrays, which the caller passes with their flags. Only the first
// point of the curve is read; maskLevel and score are left as they were.
template <class A>
void readComfortLevel(const A& a, SpeechResults& aidedArray, SpeechResults& unaidedArray,
                      std::array<bool, kSessionEars>& aidedTaken, std::array<bool, kSessionEars>& unaidedTaken) {
    const SpeechCondition c(a.measCond);
    if (unusedSlot(a.measCond) || c.result == -1 || a.curve[0].Intensity1 == kUnsetWord) return;
    // Tenths are rounded half to even: 1005 is 100.5 and becomes 100. A value that rounds to 0 is
    // dropped.
    const auto value = static_cast<Long>(roundHalfEven(a.curve[0].Intensity1 / 10.0));
    if (value == 0) return;
    const bool aided = c.aidFlag == 1;
    auto& flags = aided ? aidedTaken : unaidedTaken;
    const auto e = static_cast<std::size_t>(c.ear);
    if (flags[e]) return;
    TModuleSpeechResult& r = (aided ? aidedArray : unaidedArray)[e];
    r.aidedCondition = aided ? 1 : 0;
    r.level = value;
    r.output = c.outputKind;
    r.wordList = c.wordList;
    flags[e] = true;
}

template <class A>
void readDiscrimination(TModuleAudioSession& s, const A& a, SpeechTaken& taken, bool privateDataFound) {
    const SpeechCondition c(a.measCond);
    if (unusedSlot(a.measCond) || c.result == -1) return;
    const TSpeechPoint& p = a.curve[0];
    // ScorePct is in hundredths, so 8750 is 87.5 and becomes 88. A missing score does not drop the
    // audiogram; it is stored as kNoScore.
    const Long score = p.ScorePct == kUnsetWord ? kUnsetLong : static_cast<Long>(roundHalfEven(p.ScorePct / 100.0));
    if (p.Intensity1 == kUnsetWord) return;
    const auto level = static_cast<Long>(roundHalfEven(p.Intensity1 / 10.0));
    const Long masking =
        p.Intensity2 == kUnsetWord ? kUnsetLong : static_cast<Long>(roundHalfEven(p.Intensity2 / 10.0));
    if (level == 0) return;
    const auto e = static_cast<std::size_t>(c.ear);
    // With private data the audiogram's condition tells the test. Without it the order of arrival
    // does: the first for an ear is test I, the second test II, and further ones are dropped.
    bool first;
    if (privateDataFound) {
        // The module writes test I with no condition and test II with its aid condition.
        first = a.measCond.Condition1 == hc_NoCondition;
        if ((first ? taken.test1 : taken.test2)[e]) return;
    } else if (!taken.test1[e]) {
        first = true;
    } else if (!taken.test2[e]) {
        first = false;
    } else {
        return;
    }
    TModuleSpeechResult& r = (first ? s.discriminationTest1 : s.discriminationTest2)[e];
    r.aidedCondition = first ? 1 : 0;
    r.level = level;
    r.maskLevel = orNoValue(masking);
    r.score = score == kUnsetLong ? kNoScore : static_cast<Single>(score);
    r.output = c.outputKind;
    r.wordList = c.wordList;
    (first ? taken.test1 : taken.test2)[e] = true;
}

template <class R>
void readSpeech(TModuleAudioSession& s, const R& r, bool privateDataFound) {
    SpeechTaken taken;
    // Each kind has its own flags, so the order of the four calls does not matter.
    // privateDataFound affects the discrimination tests alone.
    for (std::size_t i = 0; i < 12; ++i) {
        readSRT(s, r.SpeechSRTAudiogram[i], taken);
        readComfortLevel(r.SpeechUCLAudiogram[i], s.uclAided, s.uclUnaided, taken.uclAided, taken.uclUnaided);
        readComfortLevel(r.SpeechMCLAudiogram[i], s.mclAided, s.mclUnaided, taken.mclAided, taken.mclUnaided);
        readDiscrimination(s, r.SpeechDLAudiogram[i], taken, privateDataFound);
    }
}

// Every ear gets the same settings, as the private record keeps one value per set and not per ear.
// Set 0 is for the unaided results or test I, set 1 for the aided ones or test II.
void applySpeechSettings(SpeechResults& results, const std::array<Integer, 2>& wl, const std::array<Integer, 2>& output,
                         const std::array<Integer, 2>& aidCond, const std::array<Integer, 2>& noise, std::size_t set) {
    for (TModuleSpeechResult& r : results) {
        r.wordList = wl[set];
        r.output = output[set];
        r.aidedCondition = aidCond[set];
        r.withNoise = noise[set];
    }
}

// A speechogram word: unset gives no value, a valid one is taken, an invalid one is left.
// The keys' ranges, as isAudSRTDataValid takes them, found once.
const SpeechRange& countRange() {
    static const SpeechRange range = speechRangeOf("speechogramcount");
    return range;
}
const SpeechRange& levelRange() {
    static const SpeechRange range = speechRangeOf("DISCRLEVEL");
    return range;
}

template <class T>
void speechogramField(T& field, Integer word, const SpeechRange& range) {
    if (word == kUnsetWord)
        field = static_cast<T>(kNoValue);
    else if (range.holds(static_cast<double>(word)))
        field = static_cast<T>(word);
}

// Must run after readSpeech: the word list, output and aid condition found there are overwritten
// here by the private settings, while levels, masking and scores stay. The real-ear values go to
// realEar, not into the session.
void readPrivate(TModuleAudioSession& s, const TKorvaAUD200Private& p, audiogram::RealEarValues& realEar) {
    const auto& sp = p.speechSettings;
    applySpeechSettings(s.srtUnaided, sp.SRTWL, sp.SRTOutput, sp.SRTAidCond, sp.SRTNoise, 0);
    applySpeechSettings(s.srtAided, sp.SRTWL, sp.SRTOutput, sp.SRTAidCond, sp.SRTNoise, 1);
    applySpeechSettings(s.uclUnaided, sp.UCLWL, sp.UCLOutput, sp.UCLAidCond, sp.UCLNoise, 0);
    applySpeechSettings(s.uclAided, sp.UCLWL, sp.UCLOutput, sp.UCLAidCond, sp.UCLNoise, 1);
    applySpeechSettings(s.mclUnaided, sp.MCLWL, sp.MCLOutput, sp.MCLAidCond, sp.MCLNoise, 0);
    applySpeechSettings(s.mclAided, sp.MCLWL, sp.MCLOutput, sp.MCLAidCond, sp.MCLNoise, 1);
    applySpeechSettings(s.discriminationTest1, sp.DiscrWL, sp.DiscrOutput, sp.DiscrAidCond, sp.DiscrNoise, 0);
    applySpeechSettings(s.discriminationTest2, sp.DiscrWL, sp.DiscrOutput, sp.DiscrAidCond, sp.DiscrNoise, 1);

    const auto& g = p.generalSettings;
    // 0 is a real average and passes through; only the unset word becomes kNoValue.
    auto average = [](Integer w) { return w == kUnsetWord ? std::int16_t(kNoValue) : w; };
    s.earNotes[0] = textFromWords(g.notesR);
    s.reliabilityNotes[0] = textFromWords(g.reliabilityR);
    s.ptAverage2Freq[0] = average(g.ptAvgVal2FreqR);
    s.ptAverage3Freq[0] = average(g.ptAvgVal3FreqR);
    s.specialTestNotes1 = textFromWords(g.SpecialTest1);
    s.specialTestNotes2 = textFromWords(g.SpecialTest2);
    s.earNotes[1] = textFromWords(g.notesL);
    s.reliabilityNotes[1] = textFromWords(g.reliabilityL);
    s.ptAverage2Freq[1] = average(g.ptAvgVal2FreqL);
    s.ptAverage3Freq[1] = average(g.ptAvgVal3FreqL);

    for (std::size_t e = 0; e < kSessionEars; ++e) {
        for (std::size_t row = 0; row < kSpeechogramRows; ++row) {
            const TKorvaAUD_TSpeechPoint& w = p.speechogram[e].speechData[row];
            TModuleSpeechogramPoint& m = s.speechogram[e][row];
            speechogramField(m.correctWords, w.correctWords, countRange());
            speechogramField(m.words, w.Words, countRange());
            speechogramField(m.scorePct, w.ScorePct, countRange());
            speechogramField(m.intensity1, w.Intensity1, levelRange());
            speechogramField(m.intensity2, w.Intensity2, levelRange());
        }
    }

    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t j = 0; j < audiogram::kRealEarFrequencies; ++j) {
            // Two marks mean no value in these words, unset and 999; other words are taken
            // unscaled.
            auto value = [](Integer w) { return w == kUnsetWord || w == 999 ? audiogram::kNoRealEarValue : double(w); };
            realEar.RECDValues[k][j] = value(p.RECD[k].vals[j]);
            realEar.REDDValues[k][j] = value(p.REDD[k].vals[j]);
        }
    }
}

// Common path of both formats. The session is written in place, so after a fault it may be partly
// filled and the caller has to heed the false result.
template <class R>
bool convertToSession(TModuleAudioSession& s, const R& r, std::size_t thresholdSlots, bool privateDataFound,
                      audiogram::RealEarValues* realEar, const char* errorText) {
    host::PushBusyPointer();
    try {
        readThresholds(s, r.ToneTHRAudiogram, thresholdSlots);
        readUncomfortableLevels(s, r.ToneUCLAudiogram);
        readSpeech(s, r, privateDataFound);
        // Compiled for format 200 alone, where KORVAPrivateDATA is read. It stands last so that
        // the private settings override those taken from the audiograms.
        if constexpr (std::is_same_v<R, TAudioSession200>)
            if (privateDataFound && realEar) readPrivate(s, r.KORVAPrivateDATA, *realEar);
        host::PopPointer();
        return true;
    } catch (...) {
        host::showErrorMessage(errorText, false);
        return false;
    }
}

} // namespace

bool convertNoahAUDtoKorvaAUD(TModuleAudioSession& session, const TAudioSession200& record, bool privateDataFound,
                              audiogram::RealEarValues& realEar) {
    // The first 18 threshold slots are read; without private data realEar is left untouched.
    return convertToSession(session, record, 18, privateDataFound, &realEar, "convertNoahAUDtoKorvaAUD_ERR: ");
}

bool convertNoahAUD100toKorvaAUD(TModuleAudioSession& session, const TAudioSession100& record) {
    // No private data is passed on for format 100, so discrimination audiograms are told apart by
    // their order.
    return convertToSession(session, record, kCarriedThresholds100, false, nullptr,
                            "convertNoahAUD100toKorvaAUD_ERR: ");
}

} // namespace zam::noahdata
