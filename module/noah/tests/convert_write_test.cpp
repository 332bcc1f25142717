// Writing: the session converted into a format-200 record, checked field by field, then
// encoded by the word tables, stored, reopened, read and converted back.
#include "convert_fixture.h"

#include "host/error_report.h"

namespace zam::noahdata {
namespace {

using testing::ConvertTest;

// Rows of the session's frequency arrays. They are not numbered by octave: from 1000 Hz upwards
// there is another row between two octaves.
constexpr std::size_t k125 = 0, k1000 = 4, k2000 = 6, k4000 = 8;

// The tests share one course: fill the session, let save() convert it into record200, check the
// record, then let reopenSaved() read the stored data back into the session. What differs between
// the two checks is what the format cannot carry.
class Write : public ConvertTest {
protected:
    const TToneTHRAudiogram& thr(std::size_t i) const { return record200->ToneTHRAudiogram[i]; }
    // Compares the whole condition with the initial one, so a slot counts as unused when no field
    // of it was set. It does not look at the curve.
    bool unused(const TMeasCond& c) const { return c == initConditions.measCond; }
};

// ---- Tone curves.

TEST_F(Write, AnUnmaskedAirConductionCurve) {
    session.acThresholdText[0][k1000] = "25";
    session.acThresholdText[0][k4000] = "*90";
    ASSERT_TRUE(save());
    const auto& a = thr(0);
    EXPECT_EQ(a.measCond.SignalOuput1, so_ACR);
    EXPECT_EQ(a.measCond.SignalOuput2, so_NoSignalOutput);  // the unset condition's
    EXPECT_EQ(a.measCond.SignalType1, st_Tone);
    EXPECT_EQ(a.measCond.Condition1, hc_UnAided);
    EXPECT_EQ(a.measCond.PresentType1, pt_Continous);
    // The braces list frequency, level, masking frequency, masking level and status. Without
    // masking the third is 0 and the fourth stays unset. Points are packed without gaps, so 4000
    // Hz follows directly in curve[1].
    EXPECT_EQ(a.curve[0], (TTonePoint{1000, 250, 0, kUnsetWord, ps_NoStatus}));
    EXPECT_EQ(a.curve[1], (TTonePoint{4000, 900, 0, kUnsetWord, ps_NoResponse}));
    EXPECT_EQ(a.curve[2], initConditions.tonePoint);
    EXPECT_TRUE(unused(thr(1).measCond));

    ASSERT_TRUE(reopenSaved());
    EXPECT_EQ(session.acThresholdText[0][k1000], "25");
    EXPECT_EQ(session.acThresholdText[0][k4000], "*90");
    EXPECT_EQ(session.acMaskingLevel[0][k1000], 999);
}

TEST_F(Write, AMaskedCurveGivesEveryPointAMaskingLevel) {
    session.acThresholdText[0][k1000] = "25";
    session.acThresholdText[0][k4000] = "*90";
    session.acMaskingLevel[0][k1000] = 40;
    session.acMaskingLevel[0][k2000] = 55;  // no threshold there: no point carries it
    ASSERT_TRUE(save());
    const auto& a = thr(0);
    EXPECT_EQ(a.measCond.SignalOuput1, so_ACR);
    // Masking goes to the other ear, so the right ear's curve names the left one here.
    EXPECT_EQ(a.measCond.SignalOuput2, so_ACL);
    EXPECT_EQ(a.curve[0], (TTonePoint{1000, 250, 1000, 400, ps_NoStatus}));
    // The session has no masking level at 4000 Hz, but in a masked curve the point still gets the
    // masking frequency and a level of 0. It therefore comes back as 0 and not as the 999 it
    // started from.
    EXPECT_EQ(a.curve[1], (TTonePoint{4000, 900, 4000, 0, ps_NoResponse}));

    ASSERT_TRUE(reopenSaved());
    EXPECT_EQ(session.acMaskingLevel[0][k1000], 40);
    EXPECT_EQ(session.acMaskingLevel[0][k4000], 0);
    EXPECT_EQ(session.acMaskingLevel[0][k2000], 999);
}

TEST_F(Write, BoneConductionTakesOnlyItsOwnMasking) {
    session.bcThresholdText[1][k1000] = "15";
    session.acThresholdText[1][k1000] = "30";
    session.acMaskingLevel[1][k1000] = 50;
    ASSERT_TRUE(save());
    // Air conduction comes before bone conduction within an ear, whatever order the session was
    // filled in.
    EXPECT_EQ(thr(0).measCond.SignalOuput1, so_ACL);
    EXPECT_EQ(thr(0).measCond.SignalOuput2, so_ACR);
    EXPECT_EQ(thr(1).measCond.SignalOuput1, so_BCL);
    EXPECT_EQ(thr(1).measCond.SignalOuput2, so_NoSignalOutput);
    EXPECT_EQ(thr(1).curve[0], (TTonePoint{1000, 150, 0, kUnsetWord, ps_NoStatus}));

    ASSERT_TRUE(reopenSaved());
    EXPECT_EQ(session.bcThresholdText[1][k1000], "15");
    EXPECT_EQ(session.bcMaskingLevel[1][k1000], 999);
    EXPECT_EQ(session.acMaskingLevel[1][k1000], 50);
}

TEST_F(Write, LevelTexts) {
    struct Case {
        const char* text;
        // No value means that the text yields no point at all, not an empty one.
        std::optional<TTonePoint> point;  // at 125 Hz
    };
    // The bound of -50 is exclusive, as on reading. Levels are rounded to whole decibels before
    // they are scaled: 27.5 becomes 28 and is stored as 280. A star or an x in front sets the "no
    // response" status, but without a usable number behind it there is no point.
    const Case cases[] = {
        {"-50", std::nullopt},
        {"-45", TTonePoint{125, -450, 0, kUnsetWord, ps_NoStatus}},
        {"27.5", TTonePoint{125, 280, 0, kUnsetWord, ps_NoStatus}},   // halves to even
        {"26.5", TTonePoint{125, 260, 0, kUnsetWord, ps_NoStatus}},
        {" 30 ", TTonePoint{125, 300, 0, kUnsetWord, ps_NoStatus}},
        {"*27.5", TTonePoint{125, 280, 0, kUnsetWord, ps_NoResponse}},
        {"x40", TTonePoint{125, 400, 0, kUnsetWord, ps_NoResponse}},
        {"*", std::nullopt},
        {"abc", std::nullopt},
        {"999", std::nullopt},
        {"*999", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        emptySession();
        session.acThresholdText[0][k125] = c.text;
        session.acThresholdText[0][k1000] = "10";  // the curve has data either way
        ASSERT_TRUE(save()) << c.text;
        if (c.point) {
            EXPECT_EQ(thr(0).curve[0], *c.point) << c.text;
            EXPECT_EQ(thr(0).curve[1].Freq1, 1000) << c.text;
        } else {
            // The rejected text leaves no gap: the 1000 Hz point moves up to curve[0].
            EXPECT_EQ(thr(0).curve[0].Freq1, 1000) << c.text;
        }
    }
}

TEST_F(Write, EveryKindOfEveryEarTakesTheNextSlot) {
    // Right gets "5", left "15" and binaural "25", so the values read back at the end also tell
    // the ears apart.
    for (std::size_t e = 0; e < 3; ++e)
        for (auto* texts : {&session.acThresholdText, &session.bcThresholdText, &session.aidedText,
                            &session.unaidedText, &session.otherText, &session.uclText})
            (*texts)[e][k1000] = std::to_string(10 * e + 5);
    // Takes one curve out of three ears times five kinds, which leaves the 14 slots checked below
    // and moves everything after it up by one.
    session.bcThresholdText[1][k1000] = "999";  // no data: the next curve takes its slot
    // Turns the presentation from continuous to pulsed for all curves, tone thresholds and
    // uncomfortable levels alike.
    session.pulsed = -1;
    ASSERT_TRUE(save());
    const EnTSignalOutput expected[] = {so_ACR, so_BCR, so_FFR, so_FFR, so_FFR,           // right
                                        so_ACL, so_FFL, so_FFL, so_FFL,                   // left
                                        so_ACBin, so_BCBin, so_FFBin, so_FFBin, so_FFBin};  // binaural
    // The third sound-field kind is written as hc_Unknown and still returns to otherText, as the
    // last check shows.
    const EnTCondition conditions[] = {hc_UnAided, hc_UnAided, hc_Aided, hc_UnAided, hc_Unknown,
                                       hc_UnAided, hc_Aided,   hc_UnAided, hc_Unknown,
                                       hc_UnAided, hc_UnAided, hc_Aided, hc_UnAided, hc_Unknown};
    for (std::size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(thr(i).measCond.SignalOuput1, expected[i]) << i;
        EXPECT_EQ(thr(i).measCond.Condition1, conditions[i]) << i;
        EXPECT_EQ(thr(i).measCond.PresentType1, pt_Pulse) << i;
    }
    EXPECT_TRUE(unused(thr(14).measCond));
    const auto& ucl = record200->ToneUCLAudiogram;
    EXPECT_EQ(ucl[0].measCond.SignalOuput1, so_ACR);
    EXPECT_EQ(ucl[1].measCond.SignalOuput1, so_ACL);
    EXPECT_EQ(ucl[2].measCond.SignalOuput1, so_ACBin);
    EXPECT_EQ(ucl[2].measCond.PresentType1, pt_Pulse);
    EXPECT_TRUE(unused(ucl[3].measCond));

    ASSERT_TRUE(reopenSaved());
    EXPECT_EQ(session.uclText[0][k1000], "5");
    EXPECT_EQ(session.uclText[2][k1000], "999");  // binaural uncomfortable levels are not read
    EXPECT_EQ(session.acThresholdText[2][k1000], "999");  // nor binaural air conduction
    EXPECT_EQ(session.otherText[2][k1000], "25");
}

TEST_F(Write, ABinauralMaskedCurveKeepsItsCodeButNoMasking) {
    session.acThresholdText[2][k1000] = "20";
    session.acMaskingLevel[2][k1000] = 35;
    ASSERT_TRUE(save());
    EXPECT_EQ(thr(0).measCond.SignalOuput1, so_ACBin);
    EXPECT_EQ(thr(0).measCond.SignalOuput2, so_ACBin);
    // There is no opposite ear to mask, so the 35 dB is dropped and the point looks like an
    // unmasked one, although the second output is set.
    EXPECT_EQ(thr(0).curve[0], (TTonePoint{1000, 200, 0, kUnsetWord, ps_NoStatus}));
}

// ---- Speech audiograms.

TEST_F(Write, AnAidedSRTWithMasking) {
    struct Case {
        std::int32_t output;
        EnTSignalOutput route, maskingRoute;
    };
    // With air conduction the masking goes to the opposite ear; with sound field both signals
    // share the route.
    for (const Case c : {Case{1, so_ACR, so_ACL}, Case{3, so_FFR, so_FFR}}) {
        emptySession();
        session.srtAided[0].level = 30;
        session.srtAided[0].maskLevel = 45;
        session.srtAided[0].output = c.output;
        // The public record gets the matching word type, ta_SpondaicWords, while the number 8
        // itself travels in the private record.
        session.srtAided[0].wordList = 8;
        ASSERT_TRUE(save());
        const auto& a = record200->SpeechSRTAudiogram[0];
        EXPECT_EQ(a.measCond.SignalOuput1, c.route);
        EXPECT_EQ(a.measCond.SignalOuput2, c.maskingRoute);
        EXPECT_EQ(a.measCond.SignalType1, st_AUX);
        EXPECT_EQ(a.measCond.SignalType2, st_SN);
        EXPECT_EQ(a.measCond.dBWeighting2, dw_HTL);
        // An aided threshold is written without a condition, which the reader takes as aided
        // again.
        EXPECT_EQ(a.measCond.Condition1, hc_NoCondition);
        EXPECT_EQ(a.measCond.AUXParm1, ta_SpondaicWords);
        EXPECT_EQ(a.curve[0].Intensity1, 300);
        EXPECT_EQ(a.curve[0].Intensity2, 450);

        ASSERT_TRUE(reopenSaved());
        EXPECT_EQ(session.srtAided[0].level, 30);
        EXPECT_EQ(session.srtAided[0].maskLevel, 45);
        EXPECT_EQ(session.srtAided[0].output, c.output);
        EXPECT_EQ(session.srtAided[0].wordList, 8);
    }
}

TEST_F(Write, SRTSlotsAreFixedPerEarAndPass) {
    session.srtUnaided[1].level = 35;
    session.srtUnaided[1].wordList = 999;
    session.srtAided[2].level = 1000;  // outside the range: nothing, but the slot is used
    ASSERT_TRUE(save());
    const auto& srt = record200->SpeechSRTAudiogram;
    // The slot is the ear plus 3 for the unaided pass, so the left unaided result sits in slot 4
    // and the others stay empty, even slot 2 with its rejected level. The curve is checked as well
    // because unused() looks at the condition alone.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u}) {
        EXPECT_TRUE(unused(srt[i].measCond)) << i;
        EXPECT_EQ(srt[i].curve[0].Intensity1, kUnsetWord) << i;
    }
    EXPECT_EQ(srt[4].measCond.SignalOuput1, so_ACL);
    EXPECT_EQ(srt[4].measCond.Condition1, hc_UnAided);
    // A word list of 999 is no value and is written as the unknown type.
    EXPECT_EQ(srt[4].measCond.AUXParm1, ta_Unknown);
    EXPECT_EQ(srt[4].curve[0].Intensity1, 350);
    EXPECT_EQ(srt[4].curve[0].Intensity2, kUnsetWord);

    ASSERT_TRUE(reopenSaved());
    EXPECT_EQ(session.srtUnaided[1].level, 35);
    EXPECT_EQ(session.srtUnaided[1].wordList, 3);  // the stored settings are those of ear slot 0
    EXPECT_EQ(session.srtAided[2].level, 999);
}

TEST_F(Write, DiscriminationNeedsAValidLevelAndScore) {
    struct Case {
        const char* name;
        Long level;
        Single score;
        bool written;
        // Left at 0 for the rejected cases, where the loop stops before it is compared.
        Integer scorePct = 0;
    };
    // The score is rounded to a whole percent before it is scaled by 100: 62.5 becomes 62 and is
    // stored as 6200. A result without a score is not written, though the reader accepts one that
    // has just a level.
    const Case cases[] = {
        {"score 88, level 40", 40, 88.0f, true, 8800}, {"score 62.5 rounds to 62", 40, 62.5f, true, 6200},
        {"no score", 40, 999.0f, false},               {"level 250", 250, 88.0f, false},
        {"level 0", 0, 50.0f, false},                  {"score above 100", 40, 101.0f, false},
    };
    for (const Case& c : cases) {
        emptySession();
        session.discriminationTest1[1].level = c.level;
        session.discriminationTest1[1].score = c.score;
        session.discriminationTest1[1].maskLevel = 60;
        ASSERT_TRUE(save()) << c.name;
        // The left ear's result is expected in slot 0 because the right ear has none: slots are
        // taken in turn and not fixed per ear.
        const auto& a = record200->SpeechDLAudiogram[0];
        EXPECT_EQ(!unused(a.measCond), c.written) << c.name;
        if (!c.written) continue;
        EXPECT_EQ(a.curve[0].ScorePct, c.scorePct) << c.name;
        EXPECT_EQ(a.curve[0].Intensity1, c.level * 10);
        EXPECT_EQ(a.curve[0].Intensity2, 600);
        EXPECT_EQ(a.measCond.SignalOuput1, so_ACL);
        EXPECT_EQ(a.measCond.SignalOuput2, so_ACR);
    }
}

TEST_F(Write, TestOneHasNoConditionTestTwoItsAidCondition) {
    session.discriminationTest1[0] = {40, 999, 80.0f, 2, 1, 1, 0};
    session.discriminationTest2[0] = {50, 999, 90.0f, 3, 3, 1, 1};
    session.discriminationTest2[1] = {55, 999, 70.0f, 3, 1, 0, 1};
    ASSERT_TRUE(save());
    const auto& dl = record200->SpeechDLAudiogram;
    EXPECT_EQ(dl[0].measCond.Condition1, hc_NoCondition);
    EXPECT_EQ(dl[1].measCond.Condition1, hc_Aided);
    EXPECT_EQ(dl[1].measCond.SignalOuput1, so_FFR);
    EXPECT_EQ(dl[2].measCond.Condition1, hc_UnAided);
    EXPECT_EQ(dl[1].curve[0].Intensity2, kUnsetWord);

    ASSERT_TRUE(reopenSaved());
    // The public words hold three scores for two ears; the right ear's two are told apart by their
    // conditions and the left ear's lone one stays in test II.
    EXPECT_EQ(session.discriminationTest1[0].level, 40);
    EXPECT_EQ(session.discriminationTest2[0].level, 50);
    EXPECT_EQ(session.discriminationTest2[1].score, 70.0f);
}

TEST_F(Write, ComfortLevelsTakeTheNextSlotOnlyWhenWritten) {
    session.uclAided[0].level = 999;
    // With nothing written for the right ear, the left one moves into slot 0. Reception thresholds
    // behave differently: their slots are fixed per ear.
    session.uclAided[1].level = 95;
    session.uclUnaided[2].level = 1000;  // invalid: nothing
    session.mclUnaided[0].level = 60;
    session.mclUnaided[0].output = 4;
    ASSERT_TRUE(save());
    const auto& ucl = record200->SpeechUCLAudiogram;
    EXPECT_EQ(ucl[0].measCond.SignalOuput1, so_ACL);
    EXPECT_EQ(ucl[0].measCond.Condition1, hc_NoCondition);
    EXPECT_EQ(ucl[0].curve[0].Intensity1, 950);
    EXPECT_TRUE(unused(ucl[1].measCond));
    const auto& mcl = record200->SpeechMCLAudiogram;
    // Output 4 becomes so_IPR. The reader ignores that route for tone curves, but for speech it
    // stands for the right ear.
    EXPECT_EQ(mcl[0].measCond.SignalOuput1, so_IPR);
    EXPECT_EQ(mcl[0].measCond.Condition1, hc_UnAided);
    EXPECT_EQ(mcl[0].curve[0].Intensity1, 600);

    ASSERT_TRUE(reopenSaved());
    EXPECT_EQ(session.uclAided[1].level, 95);
    EXPECT_EQ(session.uclAided[0].level, 999);
    EXPECT_EQ(session.uclUnaided[2].level, 999);
    EXPECT_EQ(session.mclUnaided[0].level, 60);
    EXPECT_EQ(session.mclUnaided[0].output, 4);
}

// ---- The private record.

TEST_F(Write, ThePrivateRecord) {
    // The settings stored are those of ear slot 0, with the unaided result in set 0 and the aided
    // one in set 1. The levels are empty, so the settings are written without any measurement.
    session.srtUnaided[0] = {999, 999, 999.0f, 8, 2, 0, 1};
    session.srtAided[0] = {999, 999, 999.0f, 9, 3, 1, 0};
    session.discriminationTest2[0].wordList = 21;
    session.earNotes[0] = std::string(150, 'n');
    session.earNotes[1] = "abc";
    session.reliabilityNotes[0] = "very reliable, no doubt";  // 23 characters
    // The hexadecimal escape ends at the n; a following letter from a to f would be taken as part
    // of it. The two UTF-8 bytes become the single code 0xE9, so the text takes seven words and
    // the eighth stays unset.
    session.specialTestNotes2 = "St\xC3\xA9nger";
    session.ptAverage2Freq[1] = 25;
    session.ptAverage3Freq[0] = -5;
    session.speechogram[3][7] = {45, 999, 25, 20, 80.4f};
    session.speechogram[0][0] = {0, 999, 1000, 999, 999.0f};  // level and word count invalid
    // This value and the next round half to even: 7.5 becomes 8 and 6.5 becomes 6.
    realEar.RECDValues[0][0] = 7.5;
    realEar.RECDValues[0][1] = 6.5;
    // Counts as no value just as 999 does, so it is stored as unset and returns as 999.
    realEar.RECDValues[1][9] = -999.0;
    realEar.REDDValues[1][3] = -3.2;
    realEar.RECDValues[2][0] = 5;  // slot 2 is not stored
    ASSERT_TRUE(save());
    const auto& p = record200->KORVAPrivateDATA;
    const auto& sp = p.speechSettings;
    EXPECT_EQ(sp.SRTWL, (std::array<Integer, 2>{8, 9}));
    EXPECT_EQ(sp.SRTOutput, (std::array<Integer, 2>{2, 3}));
    EXPECT_EQ(sp.SRTAidCond, (std::array<Integer, 2>{0, 1}));
    EXPECT_EQ(sp.SRTNoise, (std::array<Integer, 2>{1, 0}));
    // Set 0 holds the empty session's word list, 3, since the test changes just that of test II.
    EXPECT_EQ(sp.DiscrWL, (std::array<Integer, 2>{3, 21}));
    EXPECT_EQ(sp.DiscrNoise, (std::array<Integer, 2>{0, 1}));
    const auto& g = p.generalSettings;
    EXPECT_EQ(g.notesR[99], 'n');
    EXPECT_EQ(g.notesL[2], 'c');
    EXPECT_EQ(g.notesL[3], kUnsetWord);
    EXPECT_EQ(g.reliabilityR[19], 'o');  // character 20
    EXPECT_EQ(g.SpecialTest2[2], 0xE9);
    EXPECT_EQ(g.SpecialTest2[7], kUnsetWord);
    EXPECT_EQ(g.ptAvgVal2FreqL, 25);
    EXPECT_EQ(g.ptAvgVal2FreqR, kUnsetWord);
    EXPECT_EQ(g.ptAvgVal3FreqR, -5);
    EXPECT_EQ(g.pulseTone, kUnsetWord);  // the panel words are never filled
    EXPECT_EQ(g.audiometerInputL, kUnsetWord);
    // The score of 80.4 is stored as the whole number 80, and the session's 999 becomes the unset
    // word.
    EXPECT_EQ(p.speechogram[3].speechData[7], (TKorvaAUD_TSpeechPoint{45, kUnsetWord, 80, 20, 25}));
    EXPECT_EQ(p.speechogram[0].speechData[0], (TKorvaAUD_TSpeechPoint{kUnsetWord, kUnsetWord, kUnsetWord, kUnsetWord,
                                                                       kUnsetWord}));
    // A point the test did not touch still carries the 50 words of the empty session.
    EXPECT_EQ(p.speechogram[1].speechData[0].Words, 50);
    EXPECT_EQ(p.RECD[0].vals[0], 8);
    EXPECT_EQ(p.RECD[0].vals[1], 6);
    EXPECT_EQ(p.RECD[1].vals[9], kUnsetWord);
    EXPECT_EQ(p.REDD[1].vals[3], -3);
    EXPECT_EQ(p.REDD[0].vals[0], kUnsetWord);

    ASSERT_TRUE(reopenSaved());
    // The note had 150 characters, of which the record has room for 100. The excess is cut off
    // without an error.
    EXPECT_EQ(session.earNotes[0], std::string(100, 'n'));
    EXPECT_EQ(session.earNotes[1], "abc");
    EXPECT_EQ(session.reliabilityNotes[0], "very reliable, no do");
    EXPECT_EQ(session.specialTestNotes2, "St\xC3\xA9nger");
    // The test set this word list for ear 0; on reading, the shared setting reaches the other ears
    // too.
    EXPECT_EQ(session.srtAided[2].wordList, 9);
    EXPECT_EQ(realEar.RECDValues[0][0], 8.0);
    EXPECT_EQ(realEar.RECDValues[1][9], 999.0);
    EXPECT_EQ(realEar.REDDValues[1][3], -3.0);
}

// ---- Failure: a value too large for its 16-bit field stores nothing.

TEST_F(Write, AValueThatDoesNotFitFailsTheConversion) {
    struct Case {
        const char* name;
        // Puts one value that cannot be stored into an otherwise empty session or into the
        // real-ear tables.
        std::function<void(TModuleAudioSession&, audiogram::RealEarValues&)> set;
    };
    const Case cases[] = {
        {"tone level 3277 dB", [](auto& s, auto&) { s.bcThresholdText[1][k1000] = "3277"; }},
        {"masking level 4000 dB", [](auto& s, auto&) {
             // The threshold is needed for the case to work: masking without a threshold gives no
             // point, and the 4000 dB, which is 40000 in tenths, would not be converted.
             s.acThresholdText[0][k1000] = "20";
             s.acMaskingLevel[0][k1000] = 4000;
         }},
        {"RECD value 40000", [](auto&, auto& v) { v.RECDValues[1][2] = 40000; }},
        {"REDD value -40000.4", [](auto&, auto& v) { v.REDDValues[0][0] = -40000.4; }},
        {"word list 70000", [](auto& s, auto&) { s.srtAided[0].wordList = 70000; }},
    };
    for (const Case& c : cases) {
        emptySession();
        // Clears the tables for each pass, so that the 40000 of one case cannot be what makes the
        // next one fail.
        for (auto* table : {&realEar.RECDValues, &realEar.REDDValues})
            for (auto& slot : *table) slot.fill(999.0);
        c.set(session, realEar);
        // The depth is a signed count that may fall below zero: even with this push, the failed
        // save has to end at -1.
        host::PushBusyPointer();
        // Leaves the list empty, so the single message expected below must come from this case.
        ui.messages().shown.clear();
        EXPECT_FALSE(save()) << c.name;
        // Stops the test here if the list is empty, because the next check reads its first entry.
        ASSERT_EQ(ui.messages().shown.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages().shown[0].text, "convertKorvaAUDtoNoahAUD_ERR: Overflow") << c.name;
        EXPECT_EQ(host::PointerDepth(), -1);
    }
    // A tone level of 3276 dB still fits.
    emptySession();
    // The largest whole level that fits: 3276 dB is 32760 in tenths, within the limit of 32767,
    // while 3277 dB would need 32770. The session is emptied first because the word list of 70000
    // from the last case would make this save fail too.
    session.bcThresholdText[1][k1000] = "3276";
    ASSERT_TRUE(save());
    EXPECT_EQ(thr(0).curve[0].Intensity1, 32760);
}

} // namespace
} // namespace zam::noahdata
