// Reading: arrays built from the word tables, stored, reopened, read and converted.
#include "convert_fixture.h"

#include "host/error_report.h"

namespace zam::noahdata {
namespace {

using testing::ConvertTest;
using testing::PrivateWords;
using testing::PublicWords;
namespace g200 = testing::g200;
namespace g100 = testing::g100;
namespace cond = testing::cond;

// Builds a full thirteen-row expectation: each row starts as "999", the text of an empty row, and
// the given pairs overwrite theirs. Comparing whole arrays thus also catches a value that landed
// in a row the test did not name. The index is not checked, so it must be below 13.
std::array<std::string, 13> texts(std::initializer_list<std::pair<std::size_t, const char*>> set) {
    std::array<std::string, 13> t;
    t.fill("999");
    for (const auto& [i, text] : set) t[i] = text;
    return t;
}
// Does for masking levels what texts() does for threshold texts, with 999 as the empty value.
// Levels are narrowed to 16 bits without a check, so the given numbers must fit that range.
std::array<std::int16_t, 13> maskings(std::initializer_list<std::pair<std::size_t, int>> set) {
    std::array<std::int16_t, 13> m;
    m.fill(999);
    for (const auto& [i, v] : set) m[i] = static_cast<std::int16_t>(v);
    return m;
}

// Frequency indexes of the rows.
constexpr std::size_t k250 = 1, k500 = 2, k1000 = 4, k2000 = 6, k4000 = 8;

// ---- Tone thresholds and uncomfortable levels.

struct ToneCase {
    // Ends up in the test's name through the generator given where the suite is instantiated, so
    // it must be unique and free of blanks and punctuation, or GoogleTest refuses the suite.
    const char* name;
    // Runs before the file is opened and sets public words alone, so these cases are read without
    // a private record.
    std::function<void(PublicWords&)> build;
    std::function<void(const TModuleAudioSession&)> check;
    // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter.
    // Without it a failing case would be shown as raw bytes.
    friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds GetParam() without a second ::testing::Test base, which TestWithParam
// would bring in beside the one ConvertTest already has.
class ReadTones : public ConvertTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ReadTones, FillsTheSessionFromTheRecord) {
    PublicWords pub;
    GetParam().build(pub);
    // Starting from a depth of 0, two pushes and a final depth of 0 mean that opening must take
    // off two more pointers than it puts on.
    host::PushBusyPointer();
    host::PushBusyPointer();  // the reader pops one
    ASSERT_TRUE(open200(pub));
    EXPECT_EQ(host::PointerDepth(), 0);  // the conversion pops what it pushed
    GetParam().check(session);
    // Catches a conversion that returns true but has shown a message on the way.
    EXPECT_TRUE(ui.messages().shown.empty());
}

// Levels in the words are tenths of a decibel, so 250 is expected back as "25". In the session
// arrays index 0 is the right ear, 1 the left and 2 both ears.
const ToneCase kToneCases[] = {
    {"OnlyTheLowestSlotOfACodeIsUsed",
     [](PublicWords& p) {
         p.tone(g200::ToneTHR, 2, so_ACR);
         p.tonePoint(g200::ToneTHR, 2, 0, 1000, 250);
         // Has the same route as slot 2 and is passed over as a whole: its 40 dB does not replace
         // the 25 at 1000 Hz, and its point at 2000 Hz does not fill the row that slot 2 left
         // empty.
         p.tone(g200::ToneTHR, 5, so_ACR);
         p.tonePoint(g200::ToneTHR, 5, 0, 1000, 400);
         p.tonePoint(g200::ToneTHR, 5, 1, 2000, 400);
     },
     [](const TModuleAudioSession& s) { EXPECT_EQ(s.acThresholdText[0], texts({{k1000, "25"}})); }},
    {"TheHigherOfMaskedAndUnmaskedGivesTheTexts",
     [](PublicWords& p) {
         // A masked curve: the second output, so_ACL, is the ear that gets the masking, and each
         // point carries a masking frequency and level after its status.
         p.tone(g200::ToneTHR, 1, so_ACR, hc_UnAided, so_ACL);
         p.tonePoint(g200::ToneTHR, 1, 0, 1000, 300, ps_NoStatus, 1000, 265);
         p.tonePoint(g200::ToneTHR, 1, 1, 2000, 350, ps_NoStatus, 2000, 275);
         p.tone(g200::ToneTHR, 4, so_ACR);
         p.tonePoint(g200::ToneTHR, 4, 0, 500, 100);
     },
     [](const TModuleAudioSession& s) {
         // Slot 4 replaces the texts of slot 1 as a whole, so the 30 and 35 dB at 1000 and 2000 Hz
         // are gone. The masking levels of slot 1 survive, because an unmasked curve does not
         // touch them.
         EXPECT_EQ(s.acThresholdText[0], texts({{k500, "10"}}));
         // Masking levels round half to even.
         EXPECT_EQ(s.acMaskingLevel[0], maskings({{k1000, 26}, {k2000, 28}}));
     }},
    {"AnAllZeroCurveIsData",
     [](PublicWords& p) {
         p.tone(g200::ToneTHR, 0, so_BCL);
         // The shift doubles the frequency each time: 250, 500, 1000, 2000, 4000 Hz. A level of 0
         // is a real value for tones, whereas a speech slot holding just 0 dB reads as nothing.
         for (int f = 0; f < 5; ++f) p.tonePoint(g200::ToneTHR, 0, static_cast<std::size_t>(f), 250 << f, 0);
     },
     [](const TModuleAudioSession& s) {
         EXPECT_EQ(s.bcThresholdText[1], texts({{k250, "0"}, {k500, "0"}, {k1000, "0"}, {k2000, "0"}, {k4000, "0"}}));
     }},
    {"PointsOutsideTheAudiogramAreDropped",
     [](PublicWords& p) {
         p.tone(g200::ToneTHR, 0, so_ACL);
         p.tonePoint(g200::ToneTHR, 0, 0, 10000, 300);
         // The lower bound is exclusive: -49.9 dB is kept, while the -50 dB of the next point is
         // dropped.
         p.tonePoint(g200::ToneTHR, 0, 1, 500, -499);
         p.tonePoint(g200::ToneTHR, 0, 2, 1000, -500);
         p.tonePoint(g200::ToneTHR, 0, 3, 2000, 275);
         // This point and the next have the same 90 dB and differ by status: "no response" is kept
         // and marked with a star, "did not test" is dropped in spite of its level.
         p.tonePoint(g200::ToneTHR, 0, 4, 4000, 900, ps_NoResponse);
         p.tonePoint(g200::ToneTHR, 0, 5, 250, 900, ps_DidNotTest);
     },
     [](const TModuleAudioSession& s) {
         EXPECT_EQ(s.acThresholdText[1], texts({{k500, "-49.9"}, {k2000, "27.5"}, {k4000, "*90"}}));
         EXPECT_EQ(s.acMaskingLevel[1], maskings({}));  // unmasked curves leave the masking
     }},
    {"UnusableRoutesAndWeightingsAreIgnored",
     [](PublicWords& p) {
         p.tone(g200::ToneTHR, 0, so_ACBin);
         p.tonePoint(g200::ToneTHR, 0, 0, 1000, 300);
         p.tone(g200::ToneTHR, 1, so_IPR);
         p.tonePoint(g200::ToneTHR, 1, 0, 1000, 300);
         // The route is one that is read with the default weighting, so dw_SPL is what excludes
         // this curve. The two slots before it fail by their route.
         p.tone(g200::ToneTHR, 2, so_ACR, hc_UnAided, so_NoSignalOutput, dw_SPL);
         p.tonePoint(g200::ToneTHR, 2, 0, 1000, 300);
     },
     [](const TModuleAudioSession& s) {
         for (std::size_t e = 0; e < 4; ++e) EXPECT_EQ(s.acThresholdText[e], texts({}));
     }},
    {"SoundFieldByEarAndCondition",
     [](PublicWords& p) {
         const int routes[] = {so_FFR, so_FFL, so_FFBin};
         const int conditions[] = {hc_Aided, hc_UnAided, hc_NoCondition};
         std::size_t slot = 0;
         for (int e = 0; e < 3; ++e)
             for (int c = 0; c < 3; ++c, ++slot) {
                 p.tone(g200::ToneTHR, slot, routes[e], conditions[c]);
                 // Gives each of the nine slots a level of its own, so a swapped ear or condition
                 // cannot go unseen. The left ear (e = 1) without a condition (c = 2) gets 220,
                 // which is 22 dB.
                 p.tonePoint(g200::ToneTHR, slot, 0, 1000, 100 * (e + 1) + 10 * c);
             }
     },
     [](const TModuleAudioSession& s) {
         for (std::size_t e = 0; e < 3; ++e) {
             // The offsets follow the order of conditions[] in the builder: for the left ear the
             // base is 20, so aided reads "20", unaided "21" and other "22".
             const int base = 10 * static_cast<int>(e + 1);
             EXPECT_EQ(s.aidedText[e][k1000], std::to_string(base)) << e;
             EXPECT_EQ(s.unaidedText[e][k1000], std::to_string(base + 1)) << e;
             EXPECT_EQ(s.otherText[e][k1000], std::to_string(base + 2)) << e;
         }
     }},
    {"UncomfortableLevelsByEarTheLaterReplacing",
     [](PublicWords& p) {
         p.tone(g200::ToneUCL, 0, so_ACR);
         p.tonePoint(g200::ToneUCL, 0, 0, 1000, 900, ps_NoResponse);
         p.tonePoint(g200::ToneUCL, 0, 1, 2000, 950);
         p.tone(g200::ToneUCL, 1, so_ACL);
         p.tonePoint(g200::ToneUCL, 1, 0, 500, 800);
         // Here the later slot wins, the reverse of the threshold rule, and it wins as a whole:
         // the 80 dB at 500 Hz from slot 1 is missing from the expected array.
         p.tone(g200::ToneUCL, 2, so_ACL);
         p.tonePoint(g200::ToneUCL, 2, 0, 250, 850);
         p.tone(g200::ToneUCL, 3, so_ACBin);
         p.tonePoint(g200::ToneUCL, 3, 0, 250, 850);
     },
     [](const TModuleAudioSession& s) {
         EXPECT_EQ(s.uclText[0], texts({{k1000, "*90"}, {k2000, "95"}}));
         EXPECT_EQ(s.uclText[1], texts({{k250, "85"}}));
         EXPECT_EQ(s.uclText[2], texts({}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadTones, ::testing::ValuesIn(kToneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Speech audiograms.

TEST_F(ConvertTest, SpeechReceptionThresholds) {
    PublicWords p;
    // Slot 0 and 3: right aided; the first stays. Points average with the sum rounded each step.
    p.speech(g200::SpeechSRT, 0, so_ACR, hc_NoCondition, ta_SpondaicWords);
    // 27.5 rounds to 28, adding 30 gives 58, and the mean over two points is 29.
    p.speechPoint(g200::SpeechSRT, 0, 0, 275);
    p.speechPoint(g200::SpeechSRT, 0, 1, 300);
    // For speech, hc_Aided and the hc_NoCondition of slot 0 both count as aided, so the two slots
    // compete for srtAided[0] and this 50 dB is dropped. A tone curve without a condition goes to
    // otherText instead.
    p.speech(g200::SpeechSRT, 3, so_ACR, hc_Aided);
    p.speechPoint(g200::SpeechSRT, 3, 0, 500);
    // Left unaided (hc_Unknown), with masking.
    p.speech(g200::SpeechSRT, 1, so_FFL, hc_Unknown);
    p.speechPoint(g200::SpeechSRT, 1, 0, 200, 400);
    p.speechPoint(g200::SpeechSRT, 1, 1, 300, 500);
    // All points at 0 dB: nothing, and no level of the slot before.
    p.speech(g200::SpeechSRT, 2, so_ACBin, hc_UnAided);
    p.speechPoint(g200::SpeechSRT, 2, 0, 0);
    // A route that names no ear: the fourth slot.
    p.speech(g200::SpeechSRT, 4, so_NoSignalOutput, hc_UnAided);
    p.speechPoint(g200::SpeechSRT, 4, 0, 350);
    ASSERT_TRUE(open200(p));

    // The braces list level, masking level, score, word list, output, aid condition and noise. The
    // output is 1 for air conduction, 2 for bone conduction and 3 for sound field.
    EXPECT_EQ(session.srtAided[0], (TModuleSpeechResult{29, 999, 999.0f, ta_SpondaicWords, 1, 1, 0}));
    EXPECT_EQ(session.srtUnaided[1], (TModuleSpeechResult{25, 45, 999.0f, ta_MonoSyllabicWords, 3, 0, 0}));
    EXPECT_EQ(session.srtUnaided[2].level, 999);
    EXPECT_EQ(session.srtUnaided[3].level, 35);
    EXPECT_EQ(session.srtUnaided[3].output, 1);
}

TEST_F(ConvertTest, SpeechComfortLevelsNeedAnEar) {
    PublicWords p;
    p.speech(g200::SpeechUCL, 0, so_ACL, hc_NoCondition);
    p.speechPoint(g200::SpeechUCL, 0, 0, 905);  // 90.5 rounds to 90
    // This route gives a speech reception threshold the fourth slot, but a comfort level is
    // dropped, so uclUnaided[3] has to stay at 999.
    p.speech(g200::SpeechUCL, 1, so_NoSignalOutput, hc_UnAided);
    p.speechPoint(g200::SpeechUCL, 1, 0, 800);
    p.speech(g200::SpeechMCL, 0, so_BCR, hc_UnAided, ta_Numerals);
    p.speechPoint(g200::SpeechMCL, 0, 0, 655);  // 65.5 rounds to 66
    p.speech(g200::SpeechMCL, 1, so_BCR, hc_UnAided);
    p.speechPoint(g200::SpeechMCL, 1, 0, 700);  // the slot is taken
    ASSERT_TRUE(open200(p));
    EXPECT_EQ(session.uclAided[1], (TModuleSpeechResult{90, 999, 999.0f, ta_MonoSyllabicWords, 1, 1, 0}));
    EXPECT_EQ(session.uclUnaided[3].level, 999);
    EXPECT_EQ(session.mclUnaided[0], (TModuleSpeechResult{66, 999, 999.0f, ta_Numerals, 2, 0, 0}));
}

TEST_F(ConvertTest, DiscriminationWithoutPrivateDataFirstAndSecond) {
    PublicWords p;
    for (std::size_t i = 0; i < 3; ++i) {
        p.speech(g200::SpeechDL, i, so_ACL, hc_UnAided);
        p.speechPoint(g200::SpeechDL, i, 0, 400 + 100 * static_cast<int>(i), i == 1 ? kUnsetWord : 350,
                      8800 + 50 * static_cast<int>(i));
    }
    p.speech(g200::SpeechDL, 3, so_NoSignalOutput, hc_UnAided);
    p.speechPoint(g200::SpeechDL, 3, 0, 400, kUnsetWord, 5000);
    ASSERT_TRUE(open200(p));
    EXPECT_FALSE(privateDataFound);
    EXPECT_EQ(session.discriminationTest1[1], (TModuleSpeechResult{40, 35, 88.0f, ta_MonoSyllabicWords, 1, 1, 0}));
    // An unset masking level reads 999 like every empty value; 88.5 rounds to 88.
    EXPECT_EQ(session.discriminationTest2[1], (TModuleSpeechResult{50, 999, 88.0f, ta_MonoSyllabicWords, 1, 0, 1}));
    EXPECT_EQ(session.discriminationTest1[3].level, 999);
}

TEST_F(ConvertTest, DiscriminationWithoutAScoreReadsNoScore) {
    PublicWords p;
    p.speech(g200::SpeechDL, 0, so_ACR, hc_NoCondition);
    // Masking level and score stay at the helper's defaults, which read as 999. The missing score
    // does not discard the point, so the level is still taken.
    p.speechPoint(g200::SpeechDL, 0, 0, 400);
    ASSERT_TRUE(open200(p));
    EXPECT_EQ(session.discriminationTest1[0].level, 40);
    EXPECT_EQ(session.discriminationTest1[0].score, 999.0f);
    EXPECT_EQ(session.discriminationTest1[0].maskLevel, 999);
}

// With the module's own private data, the condition tells test I from test II: a score
// entered only in test II stays test II.
TEST_F(ConvertTest, ALoneTestTwoStaysTestTwo) {
    struct Case {
        bool privateData;
        bool second;
    };
    // The same slot is read both ways. With a private record hc_Aided marks it as test II; without
    // one, the first slot found for an ear is test I.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        emptySession();
        PublicWords p;
        p.speech(g200::SpeechDL, 0, so_ACR, hc_Aided);
        p.speechPoint(g200::SpeechDL, 0, 0, 450, kUnsetWord, 7200);
        ASSERT_TRUE(open200(p, c.privateData ? std::optional(PrivateWords{}) : std::nullopt));
        const auto& test = c.second ? session.discriminationTest2[0] : session.discriminationTest1[0];
        const auto& other = c.second ? session.discriminationTest1[0] : session.discriminationTest2[0];
        EXPECT_EQ(test.level, 45) << c.privateData;
        EXPECT_EQ(test.score, 72.0f);
        // Makes sure the score was not put into both tests.
        EXPECT_EQ(other.level, 999);
    }
}

// ---- The private record.

TEST_F(ConvertTest, ThePrivateRecordFillsSettingsNotesSpeechogramsAndRealEar) {
    PublicWords p;
    PrivateWords w;
    // Speech settings, set 0 (unaided, test I) and set 1 (aided, test II).
    w.text(456, {8, 2, 0, 1});      // SRT: word list, output, aid condition, noise
    w.text(468, {5, 4, 1, 0});      // discrimination set 0
    // The second set starts 16 words after the first, at 472 against 456, and discrimination lies
    // 12 words into a set, as 468 does in the first.
    w.text(472 + 12, {6, 3, 0, 1}); // discrimination set 1
    // One word per character, holding its Latin-1 code. The session keeps UTF-8, so 0xE9 comes
    // back as the two bytes C3 A9.
    w.text(116, {72, 105, 32, 0xE9});  // right notes "Hi é"
    w.text(16, {300, 65});          // left notes: a word that is no code, then "A"
    w.text(236, {79, 75});          // right reliability "OK"
    w.text(256, {84, 49});          // special test 1 "T1"
    w.text(10, {12, 14, 16, kUnsetWord});  // averages: 2-freq L, R; 3-freq L, R
    const std::size_t row = PrivateWords::speechogramWord(2, 7);
    w.text(row, {20, 55, kUnsetWord, 80, 25});
    w.text(PrivateWords::speechogramWord(0, 0), {1000, 0, 201, 1000, 999});  // all invalid
    w.text(648, {12, 999, -5});     // RECD right
    // The two tables, each with ten values for two ears, fill words 648 to 687, RECD before REDD
    // and right before left, so this is the last word of all.
    w.text(687, {7});               // REDD left, 8000 Hz
    ASSERT_TRUE(open200(p, w));
    ASSERT_TRUE(privateDataFound);

    // Settings are stored once per set and not per ear, so one set has to reach all four entries.
    for (std::size_t e = 0; e < 4; ++e) {
        EXPECT_EQ(session.srtUnaided[e].wordList, 8);
        EXPECT_EQ(session.srtUnaided[e].output, 2);
        EXPECT_EQ(session.srtUnaided[e].aidedCondition, 0);
        EXPECT_EQ(session.srtUnaided[e].withNoise, 1);
        EXPECT_EQ(session.srtAided[e].aidedCondition, 1);
        EXPECT_EQ(session.discriminationTest1[e].wordList, 5);
        EXPECT_EQ(session.discriminationTest1[e].output, 4);
        EXPECT_EQ(session.discriminationTest2[e].output, 3);
        EXPECT_EQ(session.discriminationTest2[e].withNoise, 1);
    }
    // Unset words are blanks, and trailing blanks are not kept.
    EXPECT_EQ(session.earNotes[0], "Hi \xC3\xA9");
    EXPECT_EQ(session.earNotes[1], " A");
    EXPECT_EQ(session.reliabilityNotes[0], "OK");
    EXPECT_EQ(session.reliabilityNotes[1], "");
    EXPECT_EQ(session.specialTestNotes1, "T1");
    EXPECT_EQ(session.specialTestNotes2, "");
    // The words hold left before right while the session arrays hold right at index 0, so the
    // first word, 12, belongs at index 1.
    EXPECT_EQ(session.ptAverage2Freq[1], 12);
    EXPECT_EQ(session.ptAverage2Freq[0], 14);
    EXPECT_EQ(session.ptAverage3Freq[1], 16);
    EXPECT_EQ(session.ptAverage3Freq[0], 999);
    // Word order and field order differ: the first word, 20, goes to the fourth field, 55 to the
    // first, 80 to the last and 25 to the third. The unset word gives the 999.
    EXPECT_EQ(session.speechogram[2][7], (TModuleSpeechogramPoint{55, 999, 25, 20, 80.0f}));
    // Invalid words leave the empty session's values.
    EXPECT_EQ(session.speechogram[0][0], (TModuleSpeechogramPoint{30, 999, 50, 999, 999.0f}));
    // Unset words read as no value.
    EXPECT_EQ(session.speechogram[1][3], (TModuleSpeechogramPoint{999, 999, 999, 999, 999.0f}));
    EXPECT_EQ(realEar.RECDValues[0][0], 12.0);
    EXPECT_EQ(realEar.RECDValues[0][1], 999.0);
    EXPECT_EQ(realEar.RECDValues[0][2], -5.0);
    EXPECT_EQ(realEar.RECDValues[0][3], 999.0);
    EXPECT_EQ(realEar.REDDValues[1][9], 7.0);
}

TEST_F(ConvertTest, WithoutThePrivateDataTheSessionKeepsItsEmptyValues) {
    struct Case {
        const char* name;
        std::int16_t version;
        std::int32_t creator;
    };
    // Each case differs from an accepted record in one point, the creator or the version, so
    // either one alone must be enough to refuse the private data.
    for (const Case c : {Case{"another module's", 3, kModule + 1}, Case{"version 4", 4, kModule}}) {
        emptySession();
        const TModuleAudioSession empty = session;
        // Has to be there afterwards too: without private data the real-ear tables are not even
        // cleared.
        realEar.RECDValues[1][4] = 3.0;
        PrivateWords w;
        for (std::size_t i = 0; i < 688; ++i) w.w[i] = 20;
        ASSERT_TRUE(open200(PublicWords{}, w, c.version, c.creator)) << c.name;
        EXPECT_FALSE(privateDataFound);
        EXPECT_TRUE(session == empty) << c.name;
        EXPECT_EQ(realEar.RECDValues[0][0], 999.0);
        EXPECT_EQ(realEar.RECDValues[1][4], 3.0);
    }
}

TEST_F(ConvertTest, AVersionTwoActionGivesNoRealEarValues) {
    PrivateWords w;
    // Covers the speechograms and, from word 648 on, both real-ear tables. The tables therefore
    // stay at 999 because of the version and not for lack of data.
    for (std::size_t i = 488; i < 688; ++i) w.w[i] = 20;
    ASSERT_TRUE(open200(PublicWords{}, w, 2));
    EXPECT_EQ(session.speechogram[3][7].words, 20);
    for (const auto* table : {&realEar.RECDValues, &realEar.REDDValues})
        for (std::size_t k = 0; k < 2; ++k)
            for (double v : (*table)[k]) EXPECT_EQ(v, 999.0);
}

// ---- Format 100.

TEST_F(ConvertTest, Format100ReadsTheSameWayWithoutPrivateData) {
    // The flag selects the format-100 layout, which goes together with the g100 tables and
    // open100.
    PublicWords p(true);
    p.tone(g100::ToneTHR, 5, so_ACL);
    p.tonePoint(g100::ToneTHR, 5, 0, 1000, 350);
    p.tone(g100::ToneUCL, 0, so_ACR);
    p.tonePoint(g100::ToneUCL, 0, 0, 2000, 1000);
    p.speech(g100::SpeechSRT, 0, so_FFR, hc_Aided, ta_Numerals);
    p.speechPoint(g100::SpeechSRT, 0, 0, 300, 450);
    // The slot number does not matter for the test number: slot 11 is the first one found for the
    // left ear, so it becomes test I.
    p.speech(g100::SpeechDL, 11, so_BCL, hc_UnAided);
    p.speechPoint(g100::SpeechDL, 11, 0, 500, kUnsetWord, 9000);
    const TModuleAudioSession empty = session;
    ASSERT_TRUE(open100(p));
    EXPECT_EQ(session.acThresholdText[1], texts({{k1000, "35"}}));
    EXPECT_EQ(session.uclText[0], texts({{k2000, "100"}}));
    EXPECT_EQ(session.srtAided[0], (TModuleSpeechResult{30, 45, 999.0f, ta_Numerals, 3, 1, 0}));
    EXPECT_EQ(session.srtAided[1], empty.srtAided[1]);
    EXPECT_EQ(session.discriminationTest1[1].score, 90.0f);
    EXPECT_EQ(session.earNotes, empty.earNotes);
    EXPECT_EQ(session.speechogram, empty.speechogram);
}

TEST_F(ConvertTest, Format100TakesOnlyItsSixThresholdSlots) {
    initAudioSession100(*record100);
    auto& a = record100->ToneTHRAudiogram[7];
    a.measCond.SignalOuput1 = so_ACL;
    a.measCond.dBWeighting1 = dw_HTL;
    a.measCond.Condition1 = hc_UnAided;
    a.curve[0] = {1000, 300, 0, kUnsetWord, ps_NoStatus};
    ASSERT_TRUE(convertNoahAUD100toKorvaAUD(session, *record100));
    EXPECT_EQ(session.acThresholdText[1], texts({}));
    // The same curve is read from slot 5, which shows that nothing but its slot number kept it out
    // before.
    record100->ToneTHRAudiogram[5] = a;
    ASSERT_TRUE(convertNoahAUD100toKorvaAUD(session, *record100));
    EXPECT_EQ(session.acThresholdText[1], texts({{k1000, "30"}}));
}

} // namespace
} // namespace zam::noahdata
