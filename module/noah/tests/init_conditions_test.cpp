/*
 * Pins down what an unset record looks like and which parts of a session are reset to it. The
 * fixture's constructor calls createInitConditions, which fills the global initConditions that the
 * tests compare with. The first two tests look at the templates themselves, and the last one
 * dirties a whole session and checks what initAudioSession200 overwrites and what it keeps.
 */
#include "noahdata/layout.h"
#include "noahdata/session_records.h"

#include <gtest/gtest.h>

#include <memory>

namespace zam::noahdata {
namespace {

class UnsetRecords : public ::testing::Test {
protected:
    UnsetRecords() { createInitConditions(); }
};

TEST_F(UnsetRecords, ConditionWordsAreOneForEnumerationsAndUnsetForIntegers) {
    // The filler 12345 is neither of the expected values, so a word that WriteMeasCond skipped
    // would show up.
    std::vector<std::int32_t> words(103, 12345);
    std::int32_t index = 0;
    TMeasCond c = initConditions.measCond;
    WriteMeasCond(c, words, index);
    const std::vector<int> enumerations = {0, 1, 6, 7, 8, 9, 10, 11, 26, 27, 28, 29, 30, 31, 32, 33};
    for (int k = 0; k < 34; ++k) {
        // Words 0 to 33 are the part shared with the format 100 condition. There an enumeration
        // starts at 1 and an integer at -32767, while words 34 to 102 start at 0.
        const bool isEnum = std::find(enumerations.begin(), enumerations.end(), k) != enumerations.end();
        EXPECT_EQ(words[k], isEnum ? 1 : -32767) << "word " << k;
    }
    for (int k = 34; k < 103; ++k) EXPECT_EQ(words[k], 0) << "word " << k;
    EXPECT_EQ(static_cast<const TMeasCond100&>(initConditions.measCond), initConditions.measCond100);
    EXPECT_EQ(initConditions.tonePoint, (TTonePoint{-32767, -32767, -32767, -32767, EnTPointStatus(-32767)}));
    EXPECT_EQ(initConditions.sisiPoint, (TSiSiPoint{-32767, -32767, -32767, -32767, -32767, -32767, -32767}));
}

TEST_F(UnsetRecords, AnyChangedFieldOrCharacterMakesAConditionSet) {
    TMeasCond c = initConditions.measCond;
    EXPECT_EQ(c, initConditions.measCond);
    // The last of the 103 words, so the comparison has to run to the very end of the record.
    c.wordListName[15] = 'A';
    EXPECT_NE(c, initConditions.measCond);
    c = initConditions.measCond;
    c.dBWeighting2 = dw_HTL;
    EXPECT_NE(c, initConditions.measCond);
}

TEST_F(UnsetRecords, InitialisingASessionUnsetsEverySlotAndKeepsTheNotes) {
    auto s = std::make_unique<TAudioSession200>();
    // The explicit conversion is needed because the visited fields are of integer and enumeration
    // types, and 7 does not convert to an enumeration implicitly.
    auto fill = [](auto& field) { field = std::remove_reference_t<decltype(field)>(7); };
    forEachWord(*s, fill);
    s->KORVAPrivateDATA.speechSettings.SRTWL[0] = 5;
    s->KORVAPrivateDATA.Impedance.probeToneFreq = 9;
    s->KORVAPrivateDATA.RECD[1].vals[9] = 3;
    const TMeasurementsNotes notes = s->toneNotes;

    initAudioSession200(*s);
    EXPECT_EQ(s->ToneTHRAudiogram[17].measCond, initConditions.measCond);
    EXPECT_EQ(s->ABLBAudiogram[0].curve[191], initConditions.tonePoint);
    EXPECT_EQ(s->DecayAudiogram[1].curve[49], initConditions.decayPoint);
    EXPECT_EQ(s->SpeechUCLAudiogram[11].curve[0], initConditions.speechPoint);
    // Notes, averages, speech settings and impedance keep the values given above; the curves,
    // RECD, general settings and speechogram end up unset.
    EXPECT_EQ(s->toneNotes, notes);
    EXPECT_EQ(s->toneAvgCalcValues.rightEar2, 7);
    EXPECT_EQ(s->KORVAPrivateDATA.speechSettings.SRTWL[0], 5);
    EXPECT_EQ(s->KORVAPrivateDATA.Impedance.probeToneFreq, 9);
    EXPECT_EQ(s->KORVAPrivateDATA.RECD[1].vals[9], kUnsetWord);
    EXPECT_EQ(s->KORVAPrivateDATA.generalSettings.selOperator, kUnsetWord);
    EXPECT_EQ(s->KORVAPrivateDATA.speechogram[3].speechData[7].correctWords, kUnsetWord);

    auto s100 = std::make_unique<TAudioSession100>();
    initAudioSession100(*s100);
    EXPECT_EQ(s100->ToneTHRAudiogram[17].measCond, initConditions.measCond100);
    EXPECT_EQ(s100->SiSiAudiogram[1].curve[23], initConditions.sisiPoint);
}

} // namespace
} // namespace zam::noahdata
