#pragma once
// The classification helpers of the converters: what kind of curve a Noah tone audiogram
// is, whether a slot is in use, whether a speech value lies in its range, and the
// measurement conditions the writer fills. The reading helpers take a condition of either
// format: TMeasCond extends TMeasCond100 with fields they do not read.
#include "noahdata/records.h"

#include <cstdint>
#include <string_view>

namespace zam::noahdata {

// The module's classification of one tone audiogram (FindTHRAudType, FindUCLAudType).
using ToneCurveCode = std::int32_t;
namespace curve_code {
inline constexpr ToneCurveCode NotUsable = 20;  // other route, or a weighting other than dw_HTL
inline constexpr ToneCurveCode UnaidedBin = 21, UnaidedL = 22, UnaidedR = 23;  // sound field
inline constexpr ToneCurveCode AidedBin = 24, AidedL = 25, AidedR = 26;
inline constexpr ToneCurveCode OtherBin = 27, OtherL = 28, OtherR = 29;
inline constexpr ToneCurveCode ACR = 30, ACRMasked = 31, UCLR = 32, BCR = 33, BCRMasked = 34;
inline constexpr ToneCurveCode ACL = 35, ACLMasked = 36, UCLL = 37, BCL = 38, BCLMasked = 39;
// The masking curves of 31, 34, 36 and 39, reported beside the curve's code.
inline constexpr ToneCurveCode ACRMasking = 40, BCRMasking = 41, ACLMasking = 42, BCLMasking = 43;
inline constexpr ToneCurveCode First = 20, Last = 43;
} // namespace curve_code

// The output kinds of a speech result (the `output` field): 0 none, 1 AC (phone),
// 2 BC (bone), 3 FF (speaker), 4 IP (insert earphone).
namespace output_kind {
inline constexpr std::int32_t None = 0, AC = 1, BC = 2, FF = 3, IP = 4;
}

// True when no point of the curve is usable: a point is data when its frequency is an
// audiogram frequency and its level is set and above -50 dB (0 dB included).
bool FindIFNoDATA(const std::array<TTonePoint, 24>& curve);
template <class A>
bool FindIFNoDATA(const A& audiogram) { return FindIFNoDATA(audiogram.curve); }

// True when the condition names a masking output and some point carries a masking level
// that is set, not negative, and not of a point marked ps_DidNotTest.
bool FindIFAudMasked(const TMeasCond100& measCond, const std::array<TTonePoint, 24>& curve);

// The code of a threshold audiogram by its route (and, in the sound field, its condition);
// masked curves of air and bone conduction give their masked code and set maskingCurveCode.
ToneCurveCode FindTHRAudType(const TMeasCond100& measCond, std::int32_t& maskingCurveCode, bool masked);
// 32 (right), 37 (left) or 20.
ToneCurveCode FindUCLAudType(const TMeasCond100& measCond);

// Ear slot (0 right, 1 left, 2 binaural, 3 no ear), aid flag (1 for hc_Aided or
// hc_NoCondition, else 0), word list and output kind of a speech audiogram; the result is
// the ear slot, or -1 when the route names no ear.
std::int16_t FindSpeechDataCONDITION(const TMeasCond100& measCond, std::int32_t& ear, std::int32_t& aidFlag,
                                     std::int32_t& wordList, std::int32_t& outputKind);

// True when the condition equals the unset condition of initConditions in the fields that
// tell a used slot from an unused one.
bool CheckInitCondition(const TMeasCond& measCond);
bool CheckInitConditionAUD100(const TMeasCond100& measCond);

// Whether a speech value lies in the range of its key (compared without regard to case):
// "SRTHTL", "SRTML", "SRTUCL", "SRTMCL" above -99 and below 1000; "DISCRSCR",
// "SPEECHOGRAMSCORE" 0 to 100; "DISCRLEVEL", "DISCRMASK" above 0 up to 200;
// "SPEECHOGRAMCOUNT" 0 to 998; any other key never. A text must be numeric.
bool isAudSRTDataValid(double value, std::string_view key);
bool isAudSRTDataValid(std::string_view value, std::string_view key);

// The range of one of those keys, for a caller that checks many values against one key.
struct SpeechRange {
    enum Kind { Threshold, Percent, Level, Count, None } kind = None;
    bool holds(double v) const {
        switch (kind) {
        case Threshold: return v > -99 && v < 1000;
        case Percent: return v >= 0 && v <= 100;
        case Level: return v > 0 && v <= 200;
        case Count: return v >= 0 && v <= 998;
        default: return false;
        }
    }
};
SpeechRange speechRangeOf(std::string_view key);

// Fills a tone curve's condition for the code "AC", "ACM", "BC", "BCM", "AHL", "UAHL",
// "OHL" or "UL" (any case) and the ear (0 right, 1 left, any other binaural); pulsed sets
// pt_Pulse. SignalOuput2 and the descriptor texts keep what the condition held unless the
// code is a masked one.
void setAUDMeasCond(std::string_view code, TMeasCond& measCond, std::int32_t ear, bool pulsed);

// Fills a speech audiogram's condition: the route of the ear (0..2) and output kind, the
// fixed fields, and Condition1 from the aid flag (1 aided, 0 unaided, -1 no condition).
void FindSpeechMeasType(TMeasCond& measCond, std::int32_t ear, std::int32_t aidFlag, std::int32_t outputKind);

// The route of an ear (0 right, 1 left, 2 binaural) and output kind: kind 0 gives
// so_NoSignalOutput, 1 AC, 2 BC, 4 IP, any other kind the sound-field route.
EnTSignalOutput speechRoute(std::int32_t ear, std::int32_t outputKind);
// The condition of an aid flag: 1 hc_Aided, 0 hc_UnAided, -1 hc_NoCondition, else hc_Unknown.
EnTCondition conditionOfAidFlag(std::int32_t aidFlag);

} // namespace zam::noahdata
