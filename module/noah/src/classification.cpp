/*
 * Translates between the measuring conditions of Noah audiograms and the module's own codes for
 * curve, ear, aid and output. Reading goes from a condition to a code: whether any point is masked
 * is found first, and that result decides between the plain and the masked curve code. Writing
 * goes the other way and fills a condition from a code, or from ear, aid flag and output kind. The
 * shared initConditions are the pattern by which an unused slot is recognised. A separate part
 * gives the allowed number range of a speech field by its key.
 */
#include "noahdata/classification.h"

#include "noahdata/session_records.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "runtime/numbers.h"


namespace zam::noahdata {

namespace {

// The codes compared are ASCII: letters fold without the locale's per-character call.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// The route of an ear (0 right, 1 left, any other binaural) among right / left / binaural.
EnTSignalOutput byEar(std::int32_t ear, EnTSignalOutput right, EnTSignalOutput left, EnTSignalOutput binaural) {
    return ear == 0 ? right : ear == 1 ? left : binaural;
}

} // namespace

// True when no point has a set frequency, a known frequency index and a level above -50. Levels
// are stored in tenths: 450 means 45, while -500 is exactly -50 and does not count.
bool FindIFNoDATA(const std::array<TTonePoint, 24>& curve) {
    for (const TTonePoint& p : curve) {
        if (p.Freq1 == kUnsetWord || p.Intensity1 == kUnsetWord) continue;
        const std::int16_t index = host::getFrequencyIndex(static_cast<double>(p.Freq1));
        if (index >= 0 && index <= 12 && p.Intensity1 / 10.0 > -50) return false;
    }
    return true;
}

// Masked means a second output plus at least one tested point with a set masking level; a level of
// 0 is enough.
bool FindIFAudMasked(const TMeasCond100& c, const std::array<TTonePoint, 24>& curve) {
    if (c.SignalOuput2 == so_NoSignalOutput) return false;
    for (const TTonePoint& p : curve)
        if (p.Intensity2 != kUnsetWord && p.Intensity2 >= 0 && p.Status != ps_DidNotTest) return true;
    return false;
}

// maskingCurveCode is written only for a masked AC or BC route, so the caller must set it
// beforehand. A masked so_ACR gives ACRMasked and puts ACRMasking there; sound-field routes ignore
// masking and choose by Condition1.
ToneCurveCode FindTHRAudType(const TMeasCond100& c, std::int32_t& maskingCurveCode, bool masked) {
    using namespace curve_code;
    ToneCurveCode code = NotUsable;
    auto tone = [&](ToneCurveCode unmasked, ToneCurveCode maskedCode, ToneCurveCode masking) {
        if (!masked) return unmasked;
        maskingCurveCode = masking;
        return maskedCode;
    };
    auto soundField = [&](ToneCurveCode aided, ToneCurveCode unaided, ToneCurveCode other) {
        return c.Condition1 == hc_Aided ? aided : c.Condition1 == hc_UnAided ? unaided : other;
    };
    switch (c.SignalOuput1) {
    case so_ACR: code = tone(ACR, ACRMasked, ACRMasking); break;
    case so_ACL: code = tone(ACL, ACLMasked, ACLMasking); break;
    case so_BCR: code = tone(BCR, BCRMasked, BCRMasking); break;
    case so_BCL: code = tone(BCL, BCLMasked, BCLMasking); break;
    case so_FFR: code = soundField(AidedR, UnaidedR, OtherR); break;
    case so_FFL: code = soundField(AidedL, UnaidedL, OtherL); break;
    case so_FFBin: code = soundField(AidedBin, UnaidedBin, OtherBin); break;
    default: break;
    }
    // The weighting is tested last: a curve not in dw_HTL is unusable even where maskingCurveCode
    // has been filled.
    return c.dBWeighting1 == dw_HTL ? code : NotUsable;
}

ToneCurveCode FindUCLAudType(const TMeasCond100& c) {
    if (c.dBWeighting1 != dw_HTL) return curve_code::NotUsable;
    if (c.SignalOuput1 == so_ACL) return curve_code::UCLL;
    if (c.SignalOuput1 == so_ACR) return curve_code::UCLR;
    return curve_code::NotUsable;
}

std::int16_t FindSpeechDataCONDITION(const TMeasCond100& c, std::int32_t& ear, std::int32_t& aidFlag,
                                     std::int32_t& wordList, std::int32_t& outputKind) {
    const std::int32_t route = c.SignalOuput1;
    // Relies on the routes from so_ACL to so_IPBin being consecutive, in threes. Step 4 gives
    // outputKind 1 + 4 / 3 = 2 and remainder 1, which is the right ear, 0.
    if (route >= so_ACL && route <= so_IPBin) {
        const std::int32_t step = route - so_ACL;  // left, right, binaural per transducer
        outputKind = 1 + step / 3;
        ear = std::array<std::int32_t, 3>{1, 0, 2}[static_cast<std::size_t>(step % 3)];
    } else {
        outputKind = output_kind::AC;
        // An ear of 3 means the route names no ear, and the return value is then -1.
        ear = 3;
    }
    // No condition counts as aided here, so a flag of -1 written through conditionOfAidFlag reads
    // back as 1.
    aidFlag = (c.Condition1 == hc_Aided || c.Condition1 == hc_NoCondition) ? 1 : 0;
    wordList = c.AUXParm1;
    return static_cast<std::int16_t>(ear == 3 ? -1 : ear);
}

bool CheckInitConditionAUD100(const TMeasCond100& c) {
    const TMeasCond100& u = initConditions.measCond100;
    // One field that differs from the initial pattern is enough to make the slot a used one.
    return c.AMModSize1 == u.AMModSize1 && c.AMModSize2 == u.AMModSize2 && c.FMModSize1 == u.FMModSize1 &&
           c.FMModSize2 == u.FMModSize2 && c.dBWeighting1 == u.dBWeighting1 && c.dBWeighting2 == u.dBWeighting2 &&
           c.Condition1 == u.Condition1 && c.Condition2 == u.Condition2 && c.AUXParm1 == u.AUXParm1 &&
           c.AUXParm2 == u.AUXParm2 && c.SignalOuput1 == u.SignalOuput1 && c.SignalOuput2 == u.SignalOuput2;
}

bool CheckInitCondition(const TMeasCond& c) {
    const TMeasCond& u = initConditions.measCond;
    return CheckInitConditionAUD100(c) && c.auxparmDescr == u.auxparmDescr && c.hiDescr == u.hiDescr &&
           c.lenAuxParmDescr == u.lenAuxParmDescr && c.lenHIDescr == u.lenHIDescr &&
           c.lenTransDescr == u.lenTransDescr && c.lenWordListName == u.lenWordListName;
}

SpeechRange speechRangeOf(std::string_view key) {
    // The key's length leaves one or two names to compare it with.
    using K = SpeechRange::Kind;
    // Case does not matter: speechogramcount, 16 characters, is compared with two names and gives
    // Count. A key that matches none gets Kind::None.
    switch (key.size()) {
    case 5: return {sameText(key, "SRTML") ? K::Threshold : K::None};
    case 6:
        return {sameText(key, "SRTHTL") || sameText(key, "SRTUCL") || sameText(key, "SRTMCL") ? K::Threshold : K::None};
    case 8: return {sameText(key, "DISCRSCR") ? K::Percent : K::None};
    case 9: return {sameText(key, "DISCRMASK") ? K::Level : K::None};
    case 10: return {sameText(key, "DISCRLEVEL") ? K::Level : K::None};
    case 16:
        return {sameText(key, "SPEECHOGRAMCOUNT")   ? K::Count
                : sameText(key, "SPEECHOGRAMSCORE") ? K::Percent
                                                    : K::None};
    default: return {};
    }
}

bool isAudSRTDataValid(double v, std::string_view key) { return speechRangeOf(key).holds(v); }

bool isAudSRTDataValid(std::string_view value, std::string_view key) {
    try {
        return runtime::isNumeric(value) && isAudSRTDataValid(runtime::toDouble(value), key);
    } catch (...) {
        host::showErrorMessage("isAudSRTDataValid_ERR: ", false);
        return false;
    }
}

// Resets the common fields, then lets the code set outputs and condition. SignalOuput1 and
// SignalOuput2 are not reset: an unknown code leaves both as they came, and an unmasked code
// leaves SignalOuput2, so the caller must pass a condition that already has them initialised.
void setAUDMeasCond(std::string_view code, TMeasCond& c, std::int32_t ear, bool pulsed) {
    c.SignalType1 = st_Tone;
    c.SignalType2 = st_NoSignal;
    c.PresentType1 = c.PresentType2 = pt_Continous;
    c.AUXParm1 = c.AUXParm2 = ta_NoAUXParm;
    c.TransType1 = c.TransType2 = tt_NoTransType;
    c.TransCalStand1 = c.TransCalStand2 = tc_NoTransCalStand;
    c.dBWeighting1 = c.dBWeighting2 = dw_HTL;
    c.Condition1 = hc_UnAided;
    c.Condition2 = hc_NoCondition;
    for (Integer* f : {&c.WarbleModFreq1, &c.WarbleModFreq2, &c.WarbleModSize1, &c.WarbleModSize2, &c.PulseModFreq1,
                       &c.PulseModFreq2, &c.PulseDutyCycle1, &c.PulseDutyCycle2, &c.AMModSize1, &c.AMModSize2,
                       &c.FMModSize1, &c.FMModSize2, &c.OnTime1, &c.OnTime2, &c.OffTime1, &c.OffTime2, &c.SiSiParm1,
                       &c.SiSiParm2})
        *f = 0;
    c.speechThresholdType = EnTSpeechThresholdType(0);

    if (sameText(code, "AC") || sameText(code, "UL")) {
        c.SignalOuput1 = byEar(ear, so_ACR, so_ACL, so_ACBin);
    } else if (sameText(code, "ACM")) {
        c.SignalOuput1 = byEar(ear, so_ACR, so_ACL, so_ACBin);
        // The masking goes to the opposite ear: for ear 0 the tone is on so_ACR and the masker on
        // so_ACL.
        c.SignalOuput2 = byEar(ear, so_ACL, so_ACR, so_ACBin);
    } else if (sameText(code, "BC")) {
        c.SignalOuput1 = byEar(ear, so_BCR, so_BCL, so_BCBin);
    } else if (sameText(code, "BCM")) {
        c.SignalOuput1 = byEar(ear, so_BCR, so_BCL, so_BCBin);
        c.SignalOuput2 = byEar(ear, so_BCL, so_BCR, so_BCBin);
    } else if (sameText(code, "AHL")) {
        c.SignalOuput1 = byEar(ear, so_FFR, so_FFL, so_FFBin);
        c.Condition1 = hc_Aided;
    } else if (sameText(code, "UAHL")) {
        c.SignalOuput1 = byEar(ear, so_FFR, so_FFL, so_FFBin);
    } else if (sameText(code, "OHL")) {
        c.SignalOuput1 = byEar(ear, so_FFR, so_FFL, so_FFBin);
        // hc_Unknown is neither aided nor unaided, so FindTHRAudType reads the curve back as one
        // of the Other codes.
        c.Condition1 = hc_Unknown;
    }
    // Must follow the defaults above, which set continuous presentation.
    if (pulsed) c.PresentType1 = pt_Pulse;
}

EnTSignalOutput speechRoute(std::int32_t ear, std::int32_t outputKind) {
    switch (outputKind) {
    // Gives no route whichever ear is passed; a kind not listed here is taken as sound field.
    case output_kind::None: return so_NoSignalOutput;
    case output_kind::AC: return byEar(ear, so_ACR, so_ACL, so_ACBin);
    case output_kind::BC: return byEar(ear, so_BCR, so_BCL, so_BCBin);
    case output_kind::IP: return byEar(ear, so_IPR, so_IPL, so_IPBin);
    default: return byEar(ear, so_FFR, so_FFL, so_FFBin);
    }
}

EnTCondition conditionOfAidFlag(std::int32_t aidFlag) {
    switch (aidFlag) {
    case 1: return hc_Aided;
    case 0: return hc_UnAided;
    case -1: return hc_NoCondition;
    default: return hc_Unknown;
    }
}

void FindSpeechMeasType(TMeasCond& c, std::int32_t ear, std::int32_t aidFlag, std::int32_t outputKind) {
    // An ear outside 0 to 2 keeps the route already in the condition.
    if (ear >= 0 && ear <= 2) c.SignalOuput1 = speechRoute(ear, outputKind);
    c.Condition2 = hc_NoCondition;
    c.SignalType1 = st_AUX;
    c.dBWeighting1 = dw_HTL;
    c.TransType1 = c.TransType2 = tt_NoTransType;
    c.TransCalStand1 = c.TransCalStand2 = tc_NoTransCalStand;
    c.PresentType1 = c.PresentType2 = pt_Continous;
    c.AUXParm1 = ta_MonoSyllabicWords;
    c.Condition1 = conditionOfAidFlag(aidFlag);
}

} // namespace zam::noahdata
