/*
 * Fixes the position of the fields in the stored word arrays, which data already saved depends on.
 * Record lengths are checked first, from the single point up to the whole session. The offset
 * tests then store an array whose word w holds w, read it through the real readers and compare a
 * field's value with its expected index, so a field that moved reports where it was read from. The
 * last tests drive the condition codec directly for its index handling, bounds and sign.
 */
#include "noahdata/layout.h"

#include "fixture.h"

#include <functional>

namespace zam::noahdata {
namespace {

using testing::NoahReaderTest;
using testing::numberedWords;
using testing::toBytes;

struct RecordLength {
    const char* record;
    // A plain pointer to one instance of the wordsOf template, which lets a single table cover
    // records of different types.
    std::size_t (*words)();
    std::size_t expected;
};

class RecordLengths : public ::testing::TestWithParam<RecordLength> {};

TEST_P(RecordLengths, MatchTheByteArrayLayout) { EXPECT_EQ(GetParam().words(), GetParam().expected); }

// A length is the condition plus the curve. With the 103-word condition, 24 tone points of 5 words
// give 103 + 120 = 223, 192 points give 103 + 960 = 1063, and 50 decay points of 6 words give 103
// + 300 = 403. The format 100 records have the same curves behind a 34-word condition, so 223
// becomes 154. A session of format 200 ends with two notes of 202 words and 4 averages: 17656 +
// 404 + 4 = 18064.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLengths,
    ::testing::Values(
        RecordLength{"TMeasCond", wordsOf<TMeasCond>, 103}, RecordLength{"TMeasCond100", wordsOf<TMeasCond100>, 34},
        RecordLength{"TTonePoint", wordsOf<TTonePoint>, 5}, RecordLength{"TDLIPoint", wordsOf<TDLIPoint>, 6},
        RecordLength{"TDLFPoint", wordsOf<TDLFPoint>, 6}, RecordLength{"TSiSiPoint", wordsOf<TSiSiPoint>, 7},
        RecordLength{"TDecayPoint", wordsOf<TDecayPoint>, 6}, RecordLength{"TSpeechPoint", wordsOf<TSpeechPoint>, 4},
        RecordLength{"TToneTHRAudiogram", wordsOf<TToneTHRAudiogram>, 223},
        RecordLength{"TABLBAudiogram", wordsOf<TABLBAudiogram>, 1063},
        RecordLength{"TDLIAudiogram", wordsOf<TDLIAudiogram>, 247},
        RecordLength{"TDLFAudiogram", wordsOf<TDLFAudiogram>, 247},
        RecordLength{"TSiSiAudiogram", wordsOf<TSiSiAudiogram>, 271},
        RecordLength{"TDecayAudiogram", wordsOf<TDecayAudiogram>, 403},
        RecordLength{"TSpeechDLAudiogram", wordsOf<TSpeechDLAudiogram>, 199},
        RecordLength{"TSpeechMCLAudiogram", wordsOf<TSpeechMCLAudiogram>, 107},
        RecordLength{"TToneTHRAudiogram100", wordsOf<TToneTHRAudiogram100>, 154},
        RecordLength{"TABLBAudiogram100", wordsOf<TABLBAudiogram100>, 994},
        RecordLength{"TDLIAudiogram100", wordsOf<TDLIAudiogram100>, 178},
        RecordLength{"TSiSiAudiogram100", wordsOf<TSiSiAudiogram100>, 202},
        RecordLength{"TDecayAudiogram100", wordsOf<TDecayAudiogram100>, 334},
        RecordLength{"TSpeechSRTAudiogram100", wordsOf<TSpeechSRTAudiogram100>, 130},
        RecordLength{"TSpeechUCLAudiogram100", wordsOf<TSpeechUCLAudiogram100>, 38},
        RecordLength{"tNOAHDateAndTime", wordsOf<tNOAHDateAndTime>, 34},
        RecordLength{"TMeasurementsNotes", wordsOf<TMeasurementsNotes>, 202},
        RecordLength{"TToneAvgCalcValues", wordsOf<TToneAvgCalcValues>, 4},
        RecordLength{"TAudioSession200", wordsOf<TAudioSession200>, 18064},
        RecordLength{"TAudioSession100", wordsOf<TAudioSession100>, 9736}),
    [](const auto& info) { return std::string(info.param.record); });

// Where a field lands: decoding numbered words puts each field's own word index in it.
struct Offset {
    const char* field;
    // Returns int so that integer and enumeration fields fit the same table; the enumerations
    // convert implicitly.
    std::function<int(const TAudioSession200&)> value;
    int word;
};

class Format200Offsets : public NoahReaderTest {};

TEST_F(Format200Offsets, EveryGroupAndRecordStartsAtItsWord) {
    // A group starts where the one before it ends. 18 threshold audiograms of 223 words put the
    // MCL group at 4014, 6 more put UCL at 5352, and another 6 put ABLB at 6690. Inside a record
    // the same sum applies: the second SiSi audiogram starts at 8964 + 271 = 9235, its curve 103
    // words later at 9338, and NOFIncrements, the seventh word of the point, lies at 9344. A
    // change of one record's size shifts every entry below it.
    const std::vector<Offset> offsets = {
        {"ToneTHRAudiogram(0).measCond.SignalType1", [](auto& s) { return s.ToneTHRAudiogram[0].measCond.SignalType1; }, 0},
        {"ToneTHRAudiogram(0).measCond.speechThresholdType",
         [](auto& s) { return s.ToneTHRAudiogram[0].measCond.speechThresholdType; }, 34},
        {"ToneTHRAudiogram(0).measCond.lenTransDescr", [](auto& s) { return s.ToneTHRAudiogram[0].measCond.lenTransDescr; }, 35},
        {"ToneTHRAudiogram(0).measCond.hiDescr(0)", [](auto& s) { return s.ToneTHRAudiogram[0].measCond.hiDescr[0]; }, 53},
        {"ToneTHRAudiogram(0).measCond.lenAuxParmDescr", [](auto& s) { return s.ToneTHRAudiogram[0].measCond.lenAuxParmDescr; }, 69},
        {"ToneTHRAudiogram(0).measCond.wordListName(15)",
         [](auto& s) { return s.ToneTHRAudiogram[0].measCond.wordListName[15]; }, 102},
        {"ToneTHRAudiogram(0).curve(0).Freq1", [](auto& s) { return s.ToneTHRAudiogram[0].curve[0].Freq1; }, 103},
        {"ToneTHRAudiogram(0).curve(23).Freq1", [](auto& s) { return s.ToneTHRAudiogram[0].curve[23].Freq1; }, 218},
        {"ToneTHRAudiogram(0).curve(23).Status", [](auto& s) { return s.ToneTHRAudiogram[0].curve[23].Status; }, 222},
        {"ToneTHRAudiogram(1)", [](auto& s) { return s.ToneTHRAudiogram[1].measCond.SignalType1; }, 223},
        {"ToneTHRAudiogram(17)", [](auto& s) { return s.ToneTHRAudiogram[17].measCond.SignalType1; }, 3791},
        {"ToneMCLAudiogram(0)", [](auto& s) { return s.ToneMCLAudiogram[0].measCond.SignalType1; }, 4014},
        {"ToneUCLAudiogram(0)", [](auto& s) { return s.ToneUCLAudiogram[0].measCond.SignalType1; }, 5352},
        {"ABLBAudiogram(0)", [](auto& s) { return s.ABLBAudiogram[0].measCond.SignalType1; }, 6690},
        {"ABLBAudiogram(0).curve(191).Status", [](auto& s) { return s.ABLBAudiogram[0].curve[191].Status; }, 7752},
        {"StengerAudiogram(0)", [](auto& s) { return s.StengerAudiogram[0].measCond.SignalType1; }, 7753},
        {"DLIAudiogram(0)", [](auto& s) { return s.DLIAudiogram[0].measCond.SignalType1; }, 7976},
        {"DLIAudiogram(0).curve(0).ModSize", [](auto& s) { return s.DLIAudiogram[0].curve[0].ModSize; }, 8083},
        {"DLFAudiogram(0)", [](auto& s) { return s.DLFAudiogram[0].measCond.SignalType1; }, 8470},
        {"SiSiAudiogram(0)", [](auto& s) { return s.SiSiAudiogram[0].measCond.SignalType1; }, 8964},
        {"SiSiAudiogram(1).curve(0).NOFIncrements", [](auto& s) { return s.SiSiAudiogram[1].curve[0].NOFIncrements; }, 9344},
        {"DecayAudiogram(0)", [](auto& s) { return s.DecayAudiogram[0].measCond.SignalType1; }, 9506},
        {"DecayAudiogram(1).curve(49).EndTimeSec", [](auto& s) { return s.DecayAudiogram[1].curve[49].EndTimeSec; }, 10311},
        {"SpeechDLAudiogram(0)", [](auto& s) { return s.SpeechDLAudiogram[0].measCond.SignalType1; }, 10312},
        {"SpeechSRTAudiogram(0)", [](auto& s) { return s.SpeechSRTAudiogram[0].measCond.SignalType1; }, 12700},
        {"SpeechMCLAudiogram(0)", [](auto& s) { return s.SpeechMCLAudiogram[0].measCond.SignalType1; }, 15088},
        {"SpeechUCLAudiogram(0)", [](auto& s) { return s.SpeechUCLAudiogram[0].measCond.SignalType1; }, 16372},
        {"SpeechUCLAudiogram(11).curve(0).Words", [](auto& s) { return s.SpeechUCLAudiogram[11].curve[0].Words; }, 17655},
        {"toneNotes.lenMakeModel", [](auto& s) { return s.toneNotes.lenMakeModel; }, 17656},
        {"toneNotes.lenSerialNo", [](auto& s) { return s.toneNotes.lenSerialNo; }, 17656 + 42},
        {"toneNotes.dateOfLastCalibration.lenDateAndTime",
         [](auto& s) { return s.toneNotes.dateOfLastCalibration.lenDateAndTime; }, 17656 + 84},
        {"toneNotes.dateOfLastCalibration.lenTimeDifferential",
         [](auto& s) { return s.toneNotes.dateOfLastCalibration.lenTimeDifferential; }, 17656 + 110},
        {"toneNotes.lenTestMethod", [](auto& s) { return s.toneNotes.lenTestMethod; }, 17656 + 118},
        {"toneNotes.TestReliability(40)", [](auto& s) { return s.toneNotes.TestReliability[40]; }, 17857},
        {"speechNotes.lenMakeModel", [](auto& s) { return s.speechNotes.lenMakeModel; }, 17858},
        {"toneAvgCalcValues.leftEar1", [](auto& s) { return s.toneAvgCalcValues.leftEar1; }, 18060},
        {"toneAvgCalcValues.rightEar2", [](auto& s) { return s.toneAvgCalcValues.rightEar2; }, 18063},
    };
    // No offset here, so a decoded value is the word index itself. The highest, 18063, still fits
    // a signed 16-bit word.
    auto act = stored(audiogram(200, toBytes(numberedWords(18064))));
    auto record = std::make_unique<TAudioSession200>();
    // The third argument limits the read to the public part; this action has no private data.
    ASSERT_TRUE(READAud200_fromNOAH(*record, act, true));
    // Not an assertion that stops, so one run lists every field that moved, by name.
    for (const auto& o : offsets) EXPECT_EQ(o.value(*record), o.word) << o.field;
}

struct Offset100 {
    const char* field;
    std::function<int(const TAudioSession100&)> value;
    int word;
};

// Format 100 has its own reader and record type, with the shorter condition and fewer threshold
// audiograms in the array.
TEST_F(Format200Offsets, Format100GroupsFollowEachOtherWithoutGaps) {
    // The array carries 6 threshold audiograms of 154 words, so MCL starts at 924, although the
    // record has 18 slots. MCL and UCL take 924 words each, which puts ABLB at 2772, and its 994
    // words put Stenger at 3766. The last entry closes the sum: 12 UCL records of 38 words from
    // 9280 end at 9736, one past the last word.
    const std::vector<Offset100> offsets = {
        {"ToneTHRAudiogram(0).measCond.Condition2", [](auto& s) { return s.ToneTHRAudiogram[0].measCond.Condition2; }, 33},
        {"ToneTHRAudiogram(0).curve(0).Freq1", [](auto& s) { return s.ToneTHRAudiogram[0].curve[0].Freq1; }, 34},
        {"ToneTHRAudiogram(5)", [](auto& s) { return s.ToneTHRAudiogram[5].measCond.SignalType1; }, 770},
        {"ToneMCLAudiogram(0)", [](auto& s) { return s.ToneMCLAudiogram[0].measCond.SignalType1; }, 924},
        {"ToneUCLAudiogram(0)", [](auto& s) { return s.ToneUCLAudiogram[0].measCond.SignalType1; }, 1848},
        {"ABLBAudiogram(0)", [](auto& s) { return s.ABLBAudiogram[0].measCond.SignalType1; }, 2772},
        {"StengerAudiogram(0)", [](auto& s) { return s.StengerAudiogram[0].measCond.SignalType1; }, 3766},
        {"DLIAudiogram(0)", [](auto& s) { return s.DLIAudiogram[0].measCond.SignalType1; }, 3920},
        {"DLFAudiogram(0)", [](auto& s) { return s.DLFAudiogram[0].measCond.SignalType1; }, 4276},
        {"SiSiAudiogram(0)", [](auto& s) { return s.SiSiAudiogram[0].measCond.SignalType1; }, 4632},
        {"DecayAudiogram(0)", [](auto& s) { return s.DecayAudiogram[0].measCond.SignalType1; }, 5036},
        {"SpeechDLAudiogram(0)", [](auto& s) { return s.SpeechDLAudiogram[0].measCond.SignalType1; }, 5704},
        {"SpeechSRTAudiogram(0)", [](auto& s) { return s.SpeechSRTAudiogram[0].measCond.SignalType1; }, 7264},
        {"SpeechMCLAudiogram(0)", [](auto& s) { return s.SpeechMCLAudiogram[0].measCond.SignalType1; }, 8824},
        {"SpeechUCLAudiogram(0)", [](auto& s) { return s.SpeechUCLAudiogram[0].measCond.SignalType1; }, 9280},
        {"SpeechUCLAudiogram(11).curve(0).Words", [](auto& s) { return s.SpeechUCLAudiogram[11].curve[0].Words; }, 9735},
    };
    auto act = stored(audiogram(100, toBytes(numberedWords(9736))));
    auto record = std::make_unique<TAudioSession100>();
    // The slots beyond the sixth are not filled from the array, so they must be unset beforehand
    // for the checks at the end to mean anything.
    initAudioSession100(*record);
    ASSERT_TRUE(READAud100_fromNOAH(*record, act));
    for (const auto& o : offsets) EXPECT_EQ(o.value(*record), o.word) << o.field;
    // Slots the array does not carry keep their unset state.
    EXPECT_EQ(record->ToneTHRAudiogram[6].measCond, initConditions.measCond100);
    EXPECT_EQ(record->ToneTHRAudiogram[17].curve[23], initConditions.tonePoint);
}

struct PrivateOffset {
    const char* field;
    // Takes the private part alone, as the private array is numbered from 0 independently of the
    // public one.
    std::function<int(const TKorvaAUD200Private&)> value;
    int word;
};

// The private words have an order of their own, which need not be that of the fields in the
// struct, so neighbours are checked as well as the starts of blocks.
TEST_F(Format200Offsets, PrivateWordsFollowTheModulesOwnOrder) {
    // The general settings fill words 0 to 455: 16 single values, two notes of 100, two
    // reliability texts of 20 and two special tests of 100. Each of the two speech settings blocks
    // takes 16 words, so SRTWL(1) is at 456 + 16 = 472. A speechogram has 8 rows of 5 words, which
    // puts row 7 of speechogram 2 at 488 + 2 * 40 + 7 * 5 = 603. RECD and REDD follow with two
    // lists of 10 words each, up to word 687.
    const std::vector<PrivateOffset> offsets = {
        {"audiometerInputL", [](auto& p) { return p.generalSettings.audiometerInputL; }, 0},
        {"audiometerInputR", [](auto& p) { return p.generalSettings.audiometerInputR; }, 1},
        {"HASimL", [](auto& p) { return p.generalSettings.HASimL; }, 4},
        {"pulseTone", [](auto& p) { return p.generalSettings.pulseTone; }, 8},
        {"ptAvgVal2FreqR", [](auto& p) { return p.generalSettings.ptAvgVal2FreqR; }, 11},
        {"selOperator", [](auto& p) { return p.generalSettings.selOperator; }, 15},
        {"notesL(0)", [](auto& p) { return p.generalSettings.notesL[0]; }, 16},
        {"notesR(0)", [](auto& p) { return p.generalSettings.notesR[0]; }, 116},
        {"reliabilityL(0)", [](auto& p) { return p.generalSettings.reliabilityL[0]; }, 216},
        {"reliabilityR(19)", [](auto& p) { return p.generalSettings.reliabilityR[19]; }, 255},
        {"SpecialTest1(0)", [](auto& p) { return p.generalSettings.SpecialTest1[0]; }, 256},
        {"SpecialTest2(99)", [](auto& p) { return p.generalSettings.SpecialTest2[99]; }, 455},
        {"SRTWL(0)", [](auto& p) { return p.speechSettings.SRTWL[0]; }, 456},
        {"SRTAidCond(0)", [](auto& p) { return p.speechSettings.SRTAidCond[0]; }, 458},
        {"SRTNoise(0)", [](auto& p) { return p.speechSettings.SRTNoise[0]; }, 459},
        {"DiscrNoise(0)", [](auto& p) { return p.speechSettings.DiscrNoise[0]; }, 471},
        {"SRTWL(1)", [](auto& p) { return p.speechSettings.SRTWL[1]; }, 472},
        {"DiscrNoise(1)", [](auto& p) { return p.speechSettings.DiscrNoise[1]; }, 487},
        {"speechogram(0).speechData(0).correctWords", [](auto& p) { return p.speechogram[0].speechData[0].correctWords; }, 488},
        {"speechogram(0).speechData(0).Intensity1", [](auto& p) { return p.speechogram[0].speechData[0].Intensity1; }, 489},
        {"speechogram(2).speechData(7).correctWords", [](auto& p) { return p.speechogram[2].speechData[7].correctWords; }, 603},
        {"speechogram(2).speechData(7).Words", [](auto& p) { return p.speechogram[2].speechData[7].Words; }, 607},
        {"RECD(0).vals(0)", [](auto& p) { return p.RECD[0].vals[0]; }, 648},
        {"RECD(1).vals(0)", [](auto& p) { return p.RECD[1].vals[0]; }, 658},
        {"REDD(0).vals(0)", [](auto& p) { return p.REDD[0].vals[0]; }, 668},
        {"REDD(1).vals(9)", [](auto& p) { return p.REDD[1].vals[9]; }, 687},
    };
    // Version 3 covers the private blocks down to REDD, and the default creator is this module,
    // without which the reader would pass the private array over. The array has 753 words, 65 more
    // than the 688 that are mapped to fields.
    auto act = stored(audiogram(200, toBytes(numberedWords(18064)), toBytes(numberedWords(753)), 3));
    auto record = std::make_unique<TAudioSession200>();
    ASSERT_TRUE(READAud200_fromNOAH(*record, act, false));
    // The reader also returns true when it skips the private part, so its success alone would not
    // show that these values were read.
    ASSERT_TRUE(privateDataFound);
    for (const auto& o : offsets) EXPECT_EQ(o.value(record->KORVAPrivateDATA), o.word) << o.field;
}

// The index goes in as the first word of the condition and comes back as its last, not one past
// it, so a caller must add 1 to reach the curve.
TEST(MeasCondCodec, LeavesTheIndexAtTheLastWordAndChecksTheBounds) {
    // Word w holds w + 1, so that word 0 differs from a field left at zero. 300 words leave room
    // behind the 103 of the condition.
    std::vector<std::int16_t> words = numberedWords(300, 1);
    TMeasCond c;
    std::int32_t index = 0;
    ReadMeasCond(c, words, index);
    EXPECT_EQ(index, 102);
    EXPECT_EQ(c.wordListName[15], 103);

    // Writing back into a zeroed array proves the round trip: word k must again hold k + 1, which
    // it would not if reader and writer disagreed on the order.
    std::vector<std::int32_t> out(300, 0);
    index = 0;
    WriteMeasCond(c, out, index);
    EXPECT_EQ(index, 102);
    for (int k = 0; k < 103; ++k) EXPECT_EQ(out[k], k + 1);

    // The shorter condition has 34 words, so the index stops at 33, and Condition2 holds 33 + 1 =
    // 34.
    TMeasCond100 c100;
    index = 0;
    ReadMeasCondAUD100(c100, words, index);
    EXPECT_EQ(index, 33);
    EXPECT_EQ(c100.Condition2, 34);

    index = 198;  // 103 words from 198 end past word 299
    EXPECT_THROW(ReadMeasCond(c, words, index), runtime::Error);
    // A negative start has to be refused too, rather than be used as a subscript in front of the
    // array.
    index = -1;
    EXPECT_THROW(ReadMeasCondAUD100(c100, words, index), runtime::Error);
}

TEST(MeasCondCodec, EnumerationWordsAreSignExtended) {
    std::vector<std::int16_t> words(103, 0);
    // The lowest 16-bit value shows the difference: extended with its sign it stays -32768,
    // without it the field would read 32768. Unset words are negative as well, so the sign matters
    // for recognising them.
    words[0] = -32768;
    TMeasCond c;
    std::int32_t index = 0;
    ReadMeasCond(c, words, index);
    EXPECT_EQ(static_cast<std::int32_t>(c.SignalType1), -32768);
}

} // namespace
} // namespace zam::noahdata
