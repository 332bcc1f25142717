/*
 * Pins down how measurement conditions and curves are classified, in both directions. One half
 * reads: which curves hold data or are masked, which threshold or speech code a route yields, and
 * which slots count as unused. The other half fills a condition for writing from a code, an ear
 * and a flag. Nearly every test walks a table of cases and streams the case into the failure
 * message; EXPECT checks do not stop the loop, so one run reports each failing row. The fixture
 * prepares the shared unset records that the helpers and test bodies copy and then alter.
 */
#include "noahdata/classification.h"
#include "noahdata/session_records.h"

#include "host/pictures.h"

#include <gtest/gtest.h>

namespace zam::noahdata {
namespace {

// GoogleTest builds a new fixture object for each test, so the unset records are created again
// before every body that uses this class.
class Classification : public ::testing::Test {
protected:
    // Has to run before the helpers: they are static and copy from the shared initConditions
    // without filling it themselves.
    Classification() { createInitConditions(); }

    // Starts from the unset condition and sets four fields, so a difference between two results
    // can only come from those four. The copy is returned by value and initConditions stays as it
    // was.
    static TMeasCond routed(EnTSignalOutput route, EnTCondition condition = hc_UnAided,
                            EnTSignalOutput route2 = so_NoSignalOutput, EnTdbWeighting weighting = dw_HTL) {
        TMeasCond c = initConditions.measCond;
        c.SignalOuput1 = route, c.SignalOuput2 = route2, c.Condition1 = condition, c.dBWeighting1 = weighting;
        return c;
    }
    // All 24 slots get the unset point, so a test that then writes one slot knows that the other
    // 23 contribute nothing.
    static std::array<TTonePoint, 24> unsetCurve() {
        std::array<TTonePoint, 24> curve;
        curve.fill(initConditions.tonePoint);
        return curve;
    }
};

// Levels are in tenths of a decibel, so 100 is 10 dB and -499 is -49.9 dB. The border lies between
// -499, which is still data, and -500, which already counts as empty.
TEST_F(Classification, PointsThatCountAsData) {
    struct Case {
        const char* name;
        TTonePoint point;
        bool noData;
    };
    const Case cases[] = {
        {"10 dB at 1000 Hz", {1000, 100, 0, kUnsetWord, ps_NoStatus}, false},
        // A curve measured at 0 dB HL is data: a normal bone-conduction curve must not be lost.
        {"0 dB at 1000 Hz", {1000, 0, 0, kUnsetWord, ps_NoStatus}, false},
        {"-49.9 dB", {500, -499, 0, kUnsetWord, ps_NoStatus}, false},
        {"-50 dB", {500, -500, 0, kUnsetWord, ps_NoStatus}, true},
        {"unset level", {500, kUnsetWord, 0, kUnsetWord, ps_NoStatus}, true},
        {"unset frequency", {kUnsetWord, 100, 0, kUnsetWord, ps_NoStatus}, true},
        // Zero-filled slots of other writers stay empty.
        {"zero-filled point", {0, 0, 0, 0, ps_UnKnown}, true},
        {"10000 Hz is no audiogram frequency", {10000, 100, 0, kUnsetWord, ps_NoStatus}, true},
    };
    for (const Case& c : cases) {
        auto curve = unsetCurve();
        // One point in the middle of an otherwise unset curve decides the result, so a check that
        // looked only at the first slot would fail here.
        curve[7] = c.point;
        EXPECT_EQ(FindIFNoDATA(curve), c.noData) << c.name;
    }
    EXPECT_TRUE(FindIFNoDATA(unsetCurve()));
}

// Three things must hold together: a second route, a masking level of 0 or more, and a status
// other than ps_DidNotTest. Level 0 counts as masking while -10, which is -1 dB, does not.
TEST_F(Classification, MaskedNeedsAMaskingRouteAndAMaskedPoint) {
    struct Case {
        const char* name;
        EnTSignalOutput route2;
        TTonePoint point;
        bool masked;
    };
    const Case cases[] = {
        {"masking route and level", so_ACL, {1000, 300, 1000, 400, ps_NoStatus}, true},
        {"masking level 0", so_ACL, {1000, 300, 1000, 0, ps_NoStatus}, true},
        {"no masking route", so_NoSignalOutput, {1000, 300, 1000, 400, ps_NoStatus}, false},
        {"negative masking", so_ACL, {1000, 300, 1000, -10, ps_NoStatus}, false},
        {"did not test", so_ACL, {1000, 300, 1000, 400, ps_DidNotTest}, false},
        {"unset masking", so_ACL, {1000, 300, 1000, kUnsetWord, ps_NoStatus}, false},
    };
    for (const Case& c : cases) {
        auto curve = unsetCurve();
        // The last slot is used so that the scan has to reach the end of the curve.
        curve[23] = c.point;
        EXPECT_EQ(FindIFAudMasked(routed(so_ACR, hc_UnAided, c.route2), curve), c.masked) << c.name;
    }
}

// The masked flag is passed in and the second route stays so_NoSignalOutput, so the code must
// follow the flag and not the route. Free-field routes ignore the flag: so_FFR with hc_UnAided
// stays UnaidedR and writes no masking code. The last row shows that the masking code does not
// depend on the weighting: with dw_SPL the curve is NotUsable, yet 40 is still written.
TEST_F(Classification, ThresholdCodes) {
    using namespace curve_code;
    struct Case {
        EnTSignalOutput route;
        EnTCondition condition;
        bool masked;
        EnTdbWeighting weighting;
        ToneCurveCode code;
        std::int32_t maskingCode;  // -1: not written
    };
    const Case cases[] = {
        {so_ACR, hc_UnAided, false, dw_HTL, ACR, -1},       {so_ACR, hc_UnAided, true, dw_HTL, ACRMasked, 40},
        {so_ACL, hc_UnAided, false, dw_HTL, ACL, -1},       {so_ACL, hc_UnAided, true, dw_HTL, ACLMasked, 42},
        {so_BCR, hc_UnAided, true, dw_HTL, BCRMasked, 41},  {so_BCL, hc_UnAided, true, dw_HTL, BCLMasked, 43},
        {so_BCR, hc_UnAided, false, dw_HTL, BCR, -1},       {so_BCL, hc_UnAided, false, dw_HTL, BCL, -1},
        {so_FFR, hc_Aided, false, dw_HTL, AidedR, -1},      {so_FFR, hc_UnAided, true, dw_HTL, UnaidedR, -1},
        {so_FFR, hc_NoCondition, false, dw_HTL, OtherR, -1}, {so_FFL, hc_Aided, false, dw_HTL, AidedL, -1},
        {so_FFL, hc_UnAided, false, dw_HTL, UnaidedL, -1},  {so_FFL, hc_Unknown, false, dw_HTL, OtherL, -1},
        {so_FFBin, hc_Aided, false, dw_HTL, AidedBin, -1},  {so_FFBin, hc_UnAided, false, dw_HTL, UnaidedBin, -1},
        {so_FFBin, hc_Unknown, false, dw_HTL, OtherBin, -1}, {so_ACBin, hc_UnAided, false, dw_HTL, NotUsable, -1},
        {so_IPR, hc_UnAided, false, dw_HTL, NotUsable, -1}, {so_ACR, hc_UnAided, false, dw_SPL, NotUsable, -1},
        {so_ACR, hc_UnAided, true, dw_SPL, NotUsable, 40},
    };
    for (const Case& c : cases) {
        // Reset for every case, because the function leaves the variable alone when there is no
        // masking code and a value from the row before would otherwise show through.
        std::int32_t masking = -1;
        EXPECT_EQ(FindTHRAudType(routed(c.route, c.condition, so_NoSignalOutput, c.weighting), masking, c.masked),
                  c.code)
            << c.route << " " << c.condition;
        EXPECT_EQ(masking, c.maskingCode) << c.route;
    }
    // For uncomfortable levels only the two single-ear air routes with dw_HTL give a code here;
    // the binaural route and dw_SPL do not.
    EXPECT_EQ(FindUCLAudType(routed(so_ACR)), UCLR);
    EXPECT_EQ(FindUCLAudType(routed(so_ACL)), UCLL);
    EXPECT_EQ(FindUCLAudType(routed(so_ACBin)), NotUsable);
    EXPECT_EQ(FindUCLAudType(routed(so_ACR, hc_UnAided, so_NoSignalOutput, dw_SPL)), NotUsable);
}

// The result repeats the ear (0 right, 1 left, 2 both) or is -1 when the route names no ear; the
// ear output is then 3 and the kind falls back to 1. Kinds run 1 air, 2 bone, 3 free field, 4 for
// the so_IP routes. The aid flag is 1 for hc_Aided and also for hc_NoCondition, and 0 for
// hc_UnAided and hc_Unknown.
TEST_F(Classification, SpeechConditionByRoute) {
    struct Case {
        EnTSignalOutput route;
        EnTCondition condition;
        std::int32_t ear, kind, aidFlag;
        std::int16_t result;
    };
    const Case cases[] = {
        {so_ACR, hc_Aided, 0, 1, 1, 0},       {so_ACL, hc_NoCondition, 1, 1, 1, 1},
        {so_ACBin, hc_UnAided, 2, 1, 0, 2},   {so_BCR, hc_Unknown, 0, 2, 0, 0},
        {so_BCL, hc_Aided, 1, 2, 1, 1},       {so_FFR, hc_Aided, 0, 3, 1, 0},
        {so_FFBin, hc_UnAided, 2, 3, 0, 2},   {so_IPBin, hc_UnAided, 2, 4, 0, 2},
        {so_IPL, hc_Aided, 1, 4, 1, 1},       {so_NoSignalOutput, hc_Aided, 3, 1, 1, -1},
        {so_User1, hc_UnAided, 3, 1, 0, -1},
    };
    for (const Case& c : cases) {
        TMeasCond m = routed(c.route, c.condition);
        m.AUXParm1 = ta_SpondaicWords;
        // No row expects -5, so an output that the function forgets to write is noticed.
        std::int32_t ear = -5, aid = -5, wordList = -5, kind = -5;
        EXPECT_EQ(FindSpeechDataCONDITION(m, ear, aid, wordList, kind), c.result) << c.route;
        EXPECT_EQ(ear, c.ear) << c.route;
        EXPECT_EQ(kind, c.kind) << c.route;
        EXPECT_EQ(aid, c.aidFlag) << c.route;
        // The word list is AUXParm1 passed through, even for the routes whose result is -1.
        EXPECT_EQ(wordList, ta_SpondaicWords);
    }
}

TEST_F(Classification, UnusedSlotsCompareOnlyTheTellingFields) {
    EXPECT_TRUE(CheckInitCondition(initConditions.measCond));
    EXPECT_TRUE(CheckInitConditionAUD100(initConditions.measCond100));
    TMeasCond c = initConditions.measCond;
    c.SignalType1 = st_Tone;  // not compared
    c.OnTime1 = 5;
    EXPECT_TRUE(CheckInitCondition(c));
    // Each function changes a single field, which alone must be enough to mark the slot as used.
    // Index 15 is the last character of hiDescr, so the comparison has to cover the whole text.
    for (auto change : std::initializer_list<void (*)(TMeasCond&)>{
             [](TMeasCond& m) { m.SignalOuput1 = so_ACR; }, [](TMeasCond& m) { m.dBWeighting2 = dw_HTL; },
             [](TMeasCond& m) { m.hiDescr[15] = 65; }, [](TMeasCond& m) { m.lenWordListName = 2; },
             [](TMeasCond& m) { m.Condition2 = hc_Unknown; }}) {
        TMeasCond used = initConditions.measCond;
        change(used);
        EXPECT_FALSE(CheckInitCondition(used));
        // The format-100 check ignores the descriptor texts and their lengths, since a condition
        // of that format ends before them. The two text changes therefore still look unused, while
        // the route, weighting and condition changes do not.
        EXPECT_EQ(CheckInitConditionAUD100(used), used.hiDescr[15] == 65 || used.lenWordListName == 2);
    }
}

// The limits differ by key: SRTHTL excludes -99 but takes -98, DISCRLEVEL excludes 0 but takes
// 200, DISCRSCR takes both 0 and 100, and SPEECHOGRAMCOUNT stops at 998. Keys match in either
// case, and an unknown key makes the value invalid. No unset record is needed, hence no fixture.
TEST(SpeechValues, RangesByKey) {
    struct Case {
        double value;
        const char* key;
        bool valid;
    };
    const Case cases[] = {
        {-99, "SRTHTL", false}, {-98, "SRTHTL", true},   {999, "srtml", true},      {1000, "SRTUCL", false},
        {45, "srtmcl", true},   {0, "DISCRLEVEL", false}, {200, "discrlevel", true}, {200.5, "DISCRMASK", false},
        {0, "DISCRSCR", true},  {100, "DISCRSCR", true},  {100.5, "discrscr", false}, {101, "SPEECHOGRAMSCORE", false},
        {998, "SPEECHOGRAMCOUNT", true}, {999, "SPEECHOGRAMCOUNT", false}, {-1, "speechogramcount", false},
        {10, "NOSUCHKEY", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isAudSRTDataValid(c.value, c.key), c.valid) << c.value << " " << c.key;
    // The text overload has to parse the whole string: blanks around the number are accepted, a
    // letter inside it is not.
    EXPECT_TRUE(isAudSRTDataValid(std::string_view("45"), "srthtl"));
    EXPECT_TRUE(isAudSRTDataValid(std::string_view(" 45.5 "), "SRTHTL"));
    EXPECT_FALSE(isAudSRTDataValid(std::string_view("4a5"), "SRTHTL"));
    EXPECT_FALSE(isAudSRTDataValid(std::string_view(""), "SRTHTL"));
}

// Ear 0 is right, 1 is left, and other values such as 2 or 7 give the binaural route. A masked
// code puts the masker on the opposite ear, so ACM with ear 0 gives so_ACR and so_ACL, while the
// binaural form repeats one route. Codes without masking leave the second route untouched, and the
// unknown code XX leaves both but still sets the remaining fields.
TEST_F(Classification, ToneConditionsForWriting) {
    struct Case {
        const char* code;
        std::int32_t ear;
        EnTSignalOutput route1, route2;
        EnTCondition condition;
    };
    const Case cases[] = {
        {"AC", 0, so_ACR, so_User3, hc_UnAided},   {"acm", 0, so_ACR, so_ACL, hc_UnAided},
        {"ACM", 1, so_ACL, so_ACR, hc_UnAided},    {"ACM", 2, so_ACBin, so_ACBin, hc_UnAided},
        {"BC", 1, so_BCL, so_User3, hc_UnAided},   {"BCM", 0, so_BCR, so_BCL, hc_UnAided},
        {"BCM", 7, so_BCBin, so_BCBin, hc_UnAided}, {"AHL", 0, so_FFR, so_User3, hc_Aided},
        {"UAHL", 1, so_FFL, so_User3, hc_UnAided}, {"OHL", 2, so_FFBin, so_User3, hc_Unknown},
        {"UL", 2, so_ACBin, so_User3, hc_UnAided}, {"XX", 0, so_User2, so_User3, hc_UnAided},
    };
    for (const Case& c : cases) {
        TMeasCond m = initConditions.measCond;
        m.SignalOuput1 = so_User2, m.SignalOuput2 = so_User3;  // what the record held
        m.hiDescr[0] = 72;
        setAUDMeasCond(c.code, m, c.ear, false);
        EXPECT_EQ(m.SignalOuput1, c.route1) << c.code << c.ear;
        EXPECT_EQ(m.SignalOuput2, c.route2) << c.code << c.ear;
        EXPECT_EQ(m.Condition1, c.condition) << c.code;
        EXPECT_EQ(m.Condition2, hc_NoCondition);
        EXPECT_EQ(m.SignalType1, st_Tone);
        EXPECT_EQ(m.SignalType2, st_NoSignal);
        EXPECT_EQ(m.dBWeighting1, dw_HTL);
        EXPECT_EQ(m.dBWeighting2, dw_HTL);
        EXPECT_EQ(m.PresentType1, pt_Continous);
        EXPECT_EQ(m.AUXParm1, ta_NoAUXParm);
        EXPECT_EQ(m.AMModSize1, 0);
        EXPECT_EQ(m.speechThresholdType, 0);
        EXPECT_EQ(m.hiDescr[0], 72);  // descriptor texts stay
    }
    // The last argument reaches only the first presentation type; the second stays continuous.
    TMeasCond pulsed = initConditions.measCond;
    setAUDMeasCond("AC", pulsed, 0, true);
    EXPECT_EQ(pulsed.PresentType1, pt_Pulse);
    EXPECT_EQ(pulsed.PresentType2, pt_Continous);
}

// The aid flag maps 0 to hc_UnAided, 1 to hc_Aided, -1 to hc_NoCondition and other values such as
// 7 to hc_Unknown. Kind 0 clears the route, and 999 is treated like free field. This is not the
// exact inverse of FindSpeechDataCONDITION, which reports hc_NoCondition as 1.
TEST_F(Classification, SpeechConditionsForWriting) {
    struct Case {
        std::int32_t ear, aidFlag, kind;
        EnTSignalOutput route;
        EnTCondition condition;
    };
    const Case cases[] = {
        {1, 0, 3, so_FFL, hc_UnAided}, {0, 1, 1, so_ACR, hc_Aided},       {2, -1, 2, so_BCBin, hc_NoCondition},
        {0, 7, 4, so_IPR, hc_Unknown}, {1, 1, 0, so_NoSignalOutput, hc_Aided}, {2, 0, 999, so_FFBin, hc_UnAided},
        {3, 0, 1, so_User1, hc_UnAided},  // an ear outside 0..2 keeps the route
    };
    for (const Case& c : cases) {
        TMeasCond m = initConditions.measCond;
        m.SignalOuput1 = so_User1;
        FindSpeechMeasType(m, c.ear, c.aidFlag, c.kind);
        EXPECT_EQ(m.SignalOuput1, c.route) << c.ear << " " << c.kind;
        EXPECT_EQ(m.Condition1, c.condition) << c.aidFlag;
        EXPECT_EQ(m.Condition2, hc_NoCondition);
        EXPECT_EQ(m.SignalType1, st_AUX);
        EXPECT_EQ(m.dBWeighting1, dw_HTL);
        EXPECT_EQ(m.AUXParm1, ta_MonoSyllabicWords);
        EXPECT_EQ(m.TransType2, tt_NoTransType);
        EXPECT_EQ(m.PresentType2, pt_Continous);
    }
}

} // namespace
} // namespace zam::noahdata
