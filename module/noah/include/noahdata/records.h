/*
 * Holds a complete Noah audiogram session in memory as plain values: coded enumerations,
 * measurement conditions and measured points, joined by a template into audiograms and gathered in
 * one session record per format. Nothing here points outside itself, so a copy is independent and
 * the defaulted comparisons go member by member down to the last word. Moving, adding or resizing
 * a member of the public part shifts the stored words after it, whereas the private record is
 * placed through kPrivateWordMap. A default-constructed record is 0 throughout, which is not the
 * unset state that the init functions give the audiogram slots.
 */
#pragma once
// The Noah audiogram records of formats 200 and 100 and the module's private
// record. In the byte arrays every field is one 16-bit word in declaration order;
// in memory Integer fields are 16-bit and enumeration fields 32-bit.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zam::noahdata {

// The numbers are stored codes, so an existing one must keep its value. The fixed 32-bit
// underlying type lets a field hold a number that has no name here, such as 12, without undefined
// behaviour; a switch over these enumerations therefore needs a default branch.
enum EnTSignal : std::int32_t {
    st_Unknown = 0, st_NoSignal = 1, st_Tone = 2, st_Warble = 3, st_NBN = 4, st_SN = 5, st_WN = 6, st_PN = 7,
    st_AUX = 8, st_MIC = 9, st_User1 = 21, st_User2 = 22, st_User3 = 23
};
enum EnTAUXParm : std::int32_t {
    ta_Unknown = 0, ta_NoAUXParm = 1, ta_MonoSyllabicWords = 2, ta_MultiSyllabicWords = 3, ta_DichoticWords = 4,
    ta_Freiburger = 5, ta_Reim = 6, ta_Numerals = 7, ta_SpondaicWords = 8, ta_ConversationalSpeech = 9,
    ta_PhoneticallyBalanced = 10, ta_SentenceMaterials = 11, ta_BodyParts = 12, ta_User1 = 21, ta_User2 = 22,
    ta_User3 = 23
};
// There is no name for 0, yet a value-initialised field holds 0. Code that tests for "no output"
// by so_NoSignalOutput alone misses such a field.
enum EnTSignalOutput : std::int32_t {
    so_NoSignalOutput = 1, so_ACL = 2, so_ACR = 3, so_ACBin = 4, so_BCL = 5, so_BCR = 6, so_BCBin = 7, so_FFL = 8,
    so_FFR = 9, so_FFBin = 10, so_IPL = 11, so_IPR = 12, so_IPBin = 13, so_User1 = 21, so_User2 = 22, so_User3 = 23
};
enum EnTPresentType : std::int32_t {
    pt_Unknown = 0, pt_NoPresentType = 1, pt_Continous = 2, pt_Pulse = 3, pt_ABLB = 4, pt_AM = 5, pt_FM = 6,
    pt_Impulse = 7, pt_SiSi = 8, pt_User1 = 21, pt_User2 = 22, pt_user3 = 23
};
enum EnTTransType : std::int32_t {
    tt_Unknown = 0, tt_NoTransType = 1, tt_TDH39 = 2, tt_HDA200 = 3, tt_EARTONE3A = 4, tt_DT48 = 5, tt_TDH49 = 6,
    tt_B71 = 7, tt_B72 = 8, tt_Beoton = 9, tt_Holmberg = 10, tt_User1 = 21, tt_User2 = 22, tt_User3 = 23
};
enum EnTTransCalStand : std::int32_t {
    tc_Unknown = 0, tc_NoTransCalStand = 1, tc_ISO389 = 2, tc_ISO389_FFEQ = 3, tc_ISO7566 = 4, tc_ISO7566_FFEQ = 5,
    tc_ISO8798 = 6, tc_ISO8798_FFEQ = 7, tc_ISO226 = 8, tc_ISO226_FFEQ = 9, tc_ANSIS36 = 10, tc_ANSIS36_FFEQ = 11,
    tc_User1 = 21, tc_User2 = 22, tc_User3 = 23
};
enum EnTdbWeighting : std::int32_t {
    dw_Unknown = 0, dw_NodBWeighting = 1, dw_HTL = 2, dw_SPL = 3, dw_ABS = 4, dw_CSL = 5, dw_User1 = 21,
    dw_User2 = 22, dw_User3 = 23
};
enum EnTCondition : std::int32_t {
    hc_Unknown = 0, hc_NoCondition = 1, hc_UnAided = 2, hc_Aided = 3, hc_User1 = 21, hc_User2 = 22, hc_User3 = 23
};
// The user codes follow directly at 5 to 7 here, not at 21 to 23 as in the enumerations above, so
// a shared check for user values does not fit this type.
enum EnTSpeechThresholdType : std::int32_t {
    th_Unknown = 0, th_NotUsed = 1, th_SRT = 2, th_SDT = 3, th_SAT = 4, th_User1 = 5, th_User2 = 6, th_User3 = 7
};
// A point that was only value-initialised reads ps_UnKnown (0), while an unset one holds -32767,
// which has no name here; the two states must be told apart.
enum EnTPointStatus : std::int32_t {
    ps_UnKnown = 0, ps_NoStatus = 1, ps_AlwaysResponse = 2, ps_NoResponse = 3, ps_NotMeasurable = 4,
    ps_DidNotTest = 5, ps_CouldNotTest = 6, ps_user1 = 21, ps_user2 = 22, ps_user3 = 23
};
// Each name is a single bit, so one value can name several frequencies: 500, 1000 and 2000 Hz
// together give 4 + 16 + 64 = 84. The highest bit, 32768, does not fit a signed 16-bit word as a
// positive number and reads there as -32768, so widening it needs care with the sign.
enum EnTToneAvg : std::int32_t {
    pta_125 = 1, pta_250 = 2, pta_500 = 4, pta_750 = 8, pta_1000 = 16, pta_1500 = 32, pta_2000 = 64, pta_3000 = 128,
    pta_4000 = 256, pta_6000 = 512, pta_8000 = 1024, pta_12000 = 2048, pta_16000 = 4096, pta_User1 = 8192,
    pta_User2 = 16384, pta_User3 = 32768
};

// The unset value of every Integer field and point status.
inline constexpr std::int16_t kUnsetWord = -32767;

using Integer = std::int16_t;
// This is an alias, not a type of its own: Chars<16> and std::array<Integer, 16> are
// interchangeable to overloads. The array has a fixed size and keeps no length; the records below
// pair each text with a len field in front of it.
template <std::size_t N>
using Chars = std::array<Integer, N>;  // one character per word

// The first 34 fields of a measurement condition, shared by both formats.
struct TMeasCond100 {
    // The 16 enumerations and 18 Integer fields take 34 words, or 68 bytes, when stored, but at
    // least 100 bytes in memory. A block copy between the two would therefore misplace the fields;
    // each one has to be converted by itself.
    EnTSignal SignalType1{}, SignalType2{};
    Integer WarbleModFreq1 = 0, WarbleModFreq2 = 0, WarbleModSize1 = 0, WarbleModSize2 = 0;
    EnTAUXParm AUXParm1{}, AUXParm2{};
    EnTSignalOutput SignalOuput1{}, SignalOuput2{};
    EnTPresentType PresentType1{}, PresentType2{};
    Integer PulseModFreq1 = 0, PulseModFreq2 = 0, PulseDutyCycle1 = 0, PulseDutyCycle2 = 0;
    Integer AMModSize1 = 0, AMModSize2 = 0, FMModSize1 = 0, FMModSize2 = 0;
    Integer OnTime1 = 0, OnTime2 = 0, OffTime1 = 0, OffTime2 = 0, SiSiParm1 = 0, SiSiParm2 = 0;
    EnTTransType TransType1{}, TransType2{};
    EnTTransCalStand TransCalStand1{}, TransCalStand2{};
    EnTdbWeighting dBWeighting1{}, dBWeighting2{};
    EnTCondition Condition1{}, Condition2{};
    bool operator==(const TMeasCond100&) const = default;
};

// The inherited 34 fields come first, then the threshold type and four texts of 1 + 16 words: 34 +
// 1 + 4 * 17 = 103 words. The defaulted comparison includes the inherited part.
struct TMeasCond : TMeasCond100 {
    EnTSpeechThresholdType speechThresholdType{};
    Integer lenTransDescr = 0;
    Chars<16> transDescr{};
    Integer lenHIDescr = 0;
    Chars<16> hiDescr{};
    Integer lenAuxParmDescr = 0;
    Chars<16> auxparmDescr{};
    Integer lenWordListName = 0;
    Chars<16> wordListName{};
    bool operator==(const TMeasCond&) const = default;
};

struct TTonePoint {
    Integer Freq1 = 0, Intensity1 = 0, Freq2 = 0, Intensity2 = 0;
    EnTPointStatus Status{};
    bool operator==(const TTonePoint&) const = default;
};
// Same members as TDLFPoint, but a separate type, so overloads and template instances can tell the
// two tests apart. With ModSize a point takes six words.
struct TDLIPoint {
    Integer Freq1 = 0, Intensity1 = 0, Freq2 = 0, Intensity2 = 0, ModSize = 0;
    EnTPointStatus Status{};
    bool operator==(const TDLIPoint&) const = default;
};
struct TDLFPoint {
    Integer Freq1 = 0, Intensity1 = 0, Freq2 = 0, Intensity2 = 0, ModSize = 0;
    EnTPointStatus Status{};
    bool operator==(const TDLFPoint&) const = default;
};
// Has no Status, so an unset point can be recognised only by its Integer fields. Seven words per
// point.
struct TSiSiPoint {
    Integer Freq1 = 0, Intensity1 = 0, Freq2 = 0, Intensity2 = 0, ModSize = 0, NOFHits = 0, NOFIncrements = 0;
    bool operator==(const TSiSiPoint&) const = default;
};
struct TDecayPoint {
    Integer Freq1 = 0, Intensity1 = 0, Freq2 = 0, Intensity2 = 0, StartTimeSec = 0, EndTimeSec = 0;
    bool operator==(const TDecayPoint&) const = default;
};
// The member order differs from the module's own speechogram row, which also has correctWords; the
// two cannot be copied onto each other as blocks.
struct TSpeechPoint {
    Integer Intensity1 = 0, Intensity2 = 0, ScorePct = 0, Words = 0;
    bool operator==(const TSpeechPoint&) const = default;
};

// An audiogram: its measurement condition and its curve of points from 0.
template <class Condition, class Point, std::size_t Points>
struct Audiogram {
    using PointType = Point;
    // Lets generic code loop over a curve without knowing the test: 24 points for most tests, 50
    // for decay, 192 for ABLB and 1 for speech MCL and UCL. Aliases with equal arguments, such as
    // TToneTHRAudiogram and TToneMCLAudiogram, are one and the same type, so the slot's array, not
    // the type, tells which test it holds.
    static constexpr std::size_t kPoints = Points;
    Condition measCond{};
    std::array<Point, Points> curve{};
    bool operator==(const Audiogram&) const = default;
};

using TToneTHRAudiogram = Audiogram<TMeasCond, TTonePoint, 24>;
using TToneMCLAudiogram = Audiogram<TMeasCond, TTonePoint, 24>;
using TToneUCLAudiogram = Audiogram<TMeasCond, TTonePoint, 24>;
using TABLBAudiogram = Audiogram<TMeasCond, TTonePoint, 192>;
using TStengerAudiogram = Audiogram<TMeasCond, TTonePoint, 24>;
using TDLIAudiogram = Audiogram<TMeasCond, TDLIPoint, 24>;
using TDLFAudiogram = Audiogram<TMeasCond, TDLFPoint, 24>;
using TSiSiAudiogram = Audiogram<TMeasCond, TSiSiPoint, 24>;
using TDecayAudiogram = Audiogram<TMeasCond, TDecayPoint, 50>;
using TSpeechDLAudiogram = Audiogram<TMeasCond, TSpeechPoint, 24>;
using TSpeechSRTAudiogram = Audiogram<TMeasCond, TSpeechPoint, 24>;
using TSpeechMCLAudiogram = Audiogram<TMeasCond, TSpeechPoint, 1>;
using TSpeechUCLAudiogram = Audiogram<TMeasCond, TSpeechPoint, 1>;

using TToneTHRAudiogram100 = Audiogram<TMeasCond100, TTonePoint, 24>;
using TToneMCLAudiogram100 = Audiogram<TMeasCond100, TTonePoint, 24>;
using TToneUCLAudiogram100 = Audiogram<TMeasCond100, TTonePoint, 24>;
using TABLBAudiogram100 = Audiogram<TMeasCond100, TTonePoint, 192>;
using TStengerAudiogram100 = Audiogram<TMeasCond100, TTonePoint, 24>;
using TDLIAudiogram100 = Audiogram<TMeasCond100, TDLIPoint, 24>;
using TDLFAudiogram100 = Audiogram<TMeasCond100, TDLFPoint, 24>;
using TSiSiAudiogram100 = Audiogram<TMeasCond100, TSiSiPoint, 24>;
using TDecayAudiogram100 = Audiogram<TMeasCond100, TDecayPoint, 50>;
using TSpeechDLAudiogram100 = Audiogram<TMeasCond100, TSpeechPoint, 24>;
using TSpeechSRTAudiogram100 = Audiogram<TMeasCond100, TSpeechPoint, 24>;
using TSpeechMCLAudiogram100 = Audiogram<TMeasCond100, TSpeechPoint, 1>;
using TSpeechUCLAudiogram100 = Audiogram<TMeasCond100, TSpeechPoint, 1>;

// Takes 1 + 25 + 1 + 7 = 34 words inside the notes.
struct tNOAHDateAndTime {
    Integer lenDateAndTime = 0;
    Chars<25> dateAndTime{};
    Integer lenTimeDifferential = 0;
    Chars<7> timeDifferential{};
    bool operator==(const tNOAHDateAndTime&) const = default;
};

// Four texts of 1 + 41 words and the 34 words of the date make 202 words; the session stores two
// of these, 404 words.
struct TMeasurementsNotes {
    Integer lenMakeModel = 0;
    Chars<41> makeModel{};
    Integer lenSerialNo = 0;
    Chars<41> SerialNo{};
    tNOAHDateAndTime dateOfLastCalibration{};
    Integer lenTestMethod = 0;
    Chars<41> testMethod{};
    Integer lenTestReliability = 0;
    Chars<41> TestReliability{};
    bool operator==(const TMeasurementsNotes&) const = default;
};

// Each field holds a combination of EnTToneAvg bits; 0 selects no frequency.
struct TToneAvgCalcValues {
    EnTToneAvg leftEar1{}, leftEar2{}, rightEar1{}, rightEar2{};
    bool operator==(const TToneAvgCalcValues&) const = default;
};

// The module's private record. Its byte array has its own word order (see the reader).
struct TKorvaAUDGeneralSettings {
    // Declaration order has no effect on storage here: pulseTone comes first but is word 8, and
    // notesR precedes notesL but starts at word 116, after notesL at 16. The array lengths do
    // matter, because the map repeats them as literal counts and indexes without a bounds check;
    // change both together.
    Integer pulseTone = 0, warbleTone = 0, outputReverse = 0, patientResponseBtn = 0, HASimR = 0, HASimL = 0;
    Integer audiometerOutputR = 0, audiometerOutputL = 0, audiometerInputR = 0, audiometerInputL = 0;
    std::array<Integer, 100> notesR{}, notesL{};
    std::array<Integer, 20> reliabilityR{}, reliabilityL{};
    std::array<Integer, 100> SpecialTest1{}, SpecialTest2{};
    Integer ptAvgVal2FreqR = 0, ptAvgVal2FreqL = 0, ptAvgVal3FreqR = 0, ptAvgVal3FreqL = 0;
    Integer selAnalyzer = 0, selOperator = 0;
    bool operator==(const TKorvaAUDGeneralSettings&) const = default;
};

// The array index picks a run of 16 words: index 0 fills words 456 to 471, index 1 words 472 to
// 487. In a run AidCond precedes Noise, so SRTAidCond[1] is word 472 + 2 = 474 and SRTNoise[1] is
// 475.
struct TKorvaAUDSpeechSettings {
    std::array<Integer, 2> SRTWL{}, SRTOutput{}, SRTNoise{}, SRTAidCond{};
    std::array<Integer, 2> UCLWL{}, UCLOutput{}, UCLNoise{}, UCLAidCond{};
    std::array<Integer, 2> MCLWL{}, MCLOutput{}, MCLNoise{}, MCLAidCond{};
    std::array<Integer, 2> DiscrWL{}, DiscrOutput{}, DiscrNoise{}, DiscrAidCond{};
    bool operator==(const TKorvaAUDSpeechSettings&) const = default;
};

struct TKorvaAUD_TSpeechPoint {
    Integer Intensity1 = 0, Intensity2 = 0, ScorePct = 0, correctWords = 0, Words = 0;
    bool operator==(const TKorvaAUD_TSpeechPoint&) const = default;
};

// Eight rows of five words give the 40 words that the map reserves per ear slot. Row 2 of slot 1
// starts at 528 + 2 * 5 = 538 with correctWords and ends at 542 with Words.
struct TKorvaAUD_SpeechogramData {
    std::array<TKorvaAUD_TSpeechPoint, 8> speechData{};
    bool operator==(const TKorvaAUD_SpeechogramData&) const = default;
};

// The 65 Integers here match words 688 to 752, which stay 0 in the array. Values set here are thus
// not saved, yet they count in the comparison, so two records that store identical words can still
// be unequal.
struct TKorvaAUD_ImpedanceData {
    std::array<Integer, 9> ContralateralStimR{}, ContralateralStimL{}, IpsilateralStimR{}, IpsilateralStimL{};
    Integer ContralateralDecay1R = 0, ContralateralDecay2R = 0, ContralateralDecay1L = 0, ContralateralDecay2L = 0;
    Integer IpsilateralDecay1R = 0, IpsilateralDecay2R = 0, IpsilateralDecay1L = 0, IpsilateralDecay2L = 0;
    std::array<Integer, 5> typeR{}, typeL{};
    std::array<Integer, 2> peakPressure{}, earCanalVol{}, staticCompliance{}, peakHeight{}, gradient{};
    Integer probeToneFreq = 0;
    bool operator==(const TKorvaAUD_ImpedanceData&) const = default;
};

// Ten words per ear slot; RECD[1].vals[3], for example, is word 658 + 3 = 661. Private versions 1
// and 2 do not carry these values.
struct TKorva_RECD_REDD_Data {
    std::array<Integer, 10> vals{};
    bool operator==(const TKorva_RECD_REDD_Data&) const = default;
};

struct TKorvaAUD200Private {
    TKorvaAUDGeneralSettings generalSettings{};
    TKorvaAUDSpeechSettings speechSettings{};
    std::array<TKorvaAUD_SpeechogramData, 4> speechogram{};
    TKorvaAUD_ImpedanceData Impedance{};
    std::array<TKorva_RECD_REDD_Data, 2> RECD{}, REDD{};
    bool operator==(const TKorvaAUD200Private&) const = default;
};

// The members down to toneAvgCalcValues make up 18064 words, the 36128 bytes of kPublicBytes200; a
// changed slot count breaks that sum. KORVAPrivateDATA lies outside it, in its own 753 words. The
// whole record exceeds 37 KB, which matters for local copies.
struct TAudioSession200 {
    std::array<TToneTHRAudiogram, 18> ToneTHRAudiogram{};
    std::array<TToneMCLAudiogram, 6> ToneMCLAudiogram{};
    std::array<TToneUCLAudiogram, 6> ToneUCLAudiogram{};
    std::array<TABLBAudiogram, 1> ABLBAudiogram{};
    std::array<TStengerAudiogram, 1> StengerAudiogram{};
    std::array<TDLIAudiogram, 2> DLIAudiogram{};
    std::array<TDLFAudiogram, 2> DLFAudiogram{};
    std::array<TSiSiAudiogram, 2> SiSiAudiogram{};
    std::array<TDecayAudiogram, 2> DecayAudiogram{};
    std::array<TSpeechDLAudiogram, 12> SpeechDLAudiogram{};
    std::array<TSpeechSRTAudiogram, 12> SpeechSRTAudiogram{};
    std::array<TSpeechMCLAudiogram, 12> SpeechMCLAudiogram{};
    std::array<TSpeechUCLAudiogram, 12> SpeechUCLAudiogram{};
    TMeasurementsNotes toneNotes{};
    TMeasurementsNotes speechNotes{};
    TToneAvgCalcValues toneAvgCalcValues{};
    TKorvaAUD200Private KORVAPrivateDATA{};
    bool operator==(const TAudioSession200&) const = default;
};

// Threshold slots 6 to 17 exist in the record only; format 100 carries 0 to 5.
inline constexpr std::size_t kCarriedThresholds100 = 6;
// The threshold array keeps 18 slots as in format 200, but a loop over the stored words must stop
// at kCarriedThresholds100: 6 * (34 + 24 * 5) = 924 words. Running to 18 would take the following
// MCL words for thresholds. With six slots the total is 9736 words, the 19472 bytes of
// kPublicBytes100.
struct TAudioSession100 {
    std::array<TToneTHRAudiogram100, 18> ToneTHRAudiogram{};
    std::array<TToneMCLAudiogram100, 6> ToneMCLAudiogram{};
    std::array<TToneUCLAudiogram100, 6> ToneUCLAudiogram{};
    std::array<TABLBAudiogram100, 1> ABLBAudiogram{};
    std::array<TStengerAudiogram100, 1> StengerAudiogram{};
    std::array<TDLIAudiogram100, 2> DLIAudiogram{};
    std::array<TDLFAudiogram100, 2> DLFAudiogram{};
    std::array<TSiSiAudiogram100, 2> SiSiAudiogram{};
    std::array<TDecayAudiogram100, 2> DecayAudiogram{};
    std::array<TSpeechDLAudiogram100, 12> SpeechDLAudiogram{};
    std::array<TSpeechSRTAudiogram100, 12> SpeechSRTAudiogram{};
    std::array<TSpeechMCLAudiogram100, 12> SpeechMCLAudiogram{};
    std::array<TSpeechUCLAudiogram100, 12> SpeechUCLAudiogram{};
    bool operator==(const TAudioSession100&) const = default;
};

} // namespace zam::noahdata
