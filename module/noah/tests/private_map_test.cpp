/*
 * Checks the map between the words of the private array and the fields of the private record, and
 * the conversion of texts to and from words. The map is a visitor, forEachPrivateWord, which hands
 * out a word number together with a field. The tests therefore compare field addresses rather than
 * values and need no stored data. The text tests fill fields with putTextWords and read them back
 * with textFromWords, including words that putTextWords would not write.
 */
#include "noahdata/private_map.h"
#include "noahdata/text_words.h"

#include <gtest/gtest.h>

#include <set>

namespace zam::noahdata {
namespace {

// Walks the complete map to find one word, which is fast enough for a test. The result is null
// when the map has no such word, and it points into p, so p must outlive it.
const Integer* at(const TKorvaAUD200Private& p, std::size_t word) {
    const Integer* found = nullptr;
    forEachPrivateWord(p, [&](std::size_t w, const Integer& field) {
        if (w == word) found = &field;
    });
    return found;
}

TEST(PrivateWordMap, CoversEveryStoredFieldOnceInWordOrder) {
    TKorvaAUD200Private p;
    std::set<const Integer*> fields;
    std::size_t expected = 0;
    const auto* begin = reinterpret_cast<const char*>(&p);
    const auto* impedance = reinterpret_cast<const char*>(&p.Impedance);
    // The set of addresses catches a field visited twice, the running number a gap or a wrong
    // order, and the range checks a field outside the record or within Impedance, which is not
    // stored.
    forEachPrivateWord(p, [&](std::size_t word, Integer& field) {
        EXPECT_EQ(word, expected++);
        const auto* f = reinterpret_cast<const char*>(&field);
        EXPECT_TRUE(f >= begin && f < begin + sizeof p) << word;
        EXPECT_FALSE(f >= impedance && f < impedance + sizeof p.Impedance) << "Impedance at word " << word;
        fields.insert(&field);
    });
    EXPECT_EQ(expected, kPrivateWordsV3);
    EXPECT_EQ(fields.size(), kPrivateWordsV3);
    // Together with Impedance's 65 words the stored fields make up the whole record.
    EXPECT_EQ(fields.size() + sizeof(TKorvaAUD_ImpedanceData) / sizeof(Integer), sizeof p / sizeof(Integer));
    EXPECT_EQ(kPrivateWords, 753u);
}

TEST(PrivateWordMap, TheModulesOwnOrder) {
    const TKorvaAUD200Private p;
    const auto& g = p.generalSettings;
    const auto& s = p.speechSettings;
    struct Case {
        std::size_t word;
        const Integer* field;
    };
    // Entries sit mostly at both ends of a block, where a wrong length shows first: notesL runs
    // from 16 to 115, so notesR must start at 116.
    const Case cases[] = {
        {0, &g.audiometerInputL},   {1, &g.audiometerInputR},      {3, &g.audiometerOutputR},
        {8, &g.pulseTone},          {10, &g.ptAvgVal2FreqL},       {11, &g.ptAvgVal2FreqR},
        {15, &g.selOperator},       {16, &g.notesL[0]},            {115, &g.notesL[99]},
        {116, &g.notesR[0]},        {216, &g.reliabilityL[0]},     {255, &g.reliabilityR[19]},
        {256, &g.SpecialTest1[0]},  {455, &g.SpecialTest2[99]},    {456, &s.SRTWL[0]},
        {458, &s.SRTAidCond[0]},    {459, &s.SRTNoise[0]},         {470, &s.DiscrAidCond[0]},
        {471, &s.DiscrNoise[0]},    {472, &s.SRTWL[1]},            {487, &s.DiscrNoise[1]},
        {488, &p.speechogram[0].speechData[0].correctWords},
        {603, &p.speechogram[2].speechData[7].correctWords},
        {604, &p.speechogram[2].speechData[7].Intensity1},
        {605, &p.speechogram[2].speechData[7].Intensity2},
        {606, &p.speechogram[2].speechData[7].ScorePct},
        {607, &p.speechogram[2].speechData[7].Words},
        {647, &p.speechogram[3].speechData[7].Words},
        {648, &p.RECD[0].vals[0]},  {667, &p.RECD[1].vals[9]},     {668, &p.REDD[0].vals[0]},
        {687, &p.REDD[1].vals[9]},
    };
    for (const Case& c : cases) EXPECT_EQ(at(p, c.word), c.field) << "word " << c.word;
    // Word 687 is the last one mapped, so the 65 words from 688 to 752 belong to no field.
    EXPECT_EQ(at(p, 688), nullptr);
}

// Each version adds a block to the one before: 488 words of settings, then 4 * 8 * 5 = 160
// speechogram words, then 40 for RECD and REDD. A version outside 1 to 3 carries nothing.
TEST(PrivateWordMap, VersionsCarryTheirParts) {
    EXPECT_EQ(privateWordsCarried(1), 488u);
    EXPECT_EQ(privateWordsCarried(2), 648u);
    EXPECT_EQ(privateWordsCarried(3), 688u);
    EXPECT_EQ(privateWordsCarried(0), 0u);
    EXPECT_EQ(privateWordsCarried(4), 0u);
}

TEST(PrivateTexts, OneWindows1252CodePerCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t words;
        std::vector<Integer> expected;  // the words from 0; the rest stay -32767
    };
    // The texts are UTF-8. A character without a code in Windows-1252 becomes 63, the question
    // mark. That literal is split before its b because the b would otherwise be read as another
    // hex digit of the escape.
    const Case cases[] = {
        {"plain", "Abc", 5, {65, 98, 99}},
        {"accents count as one character each", "\xC3\xA9t\xC3\xA9", 5, {0xE9, 116, 0xE9}},
        {"euro sign", "\xE2\x82\xAC", 3, {0x80}},
        {"outside the code page", "a\xE4\xB8\xAD" "b", 4, {97, 63, 98}},
        {"cut at the field's characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, {0xE9, 0xE9}},
    };
    for (const Case& c : cases) {
        // Starting from unset words shows that putTextWords leaves the words behind a short text
        // alone.
        std::vector<Integer> words(c.words, -32767);
        putTextWords(c.text, words);
        std::vector<Integer> expected = c.expected;
        expected.resize(c.words, -32767);
        EXPECT_EQ(words, expected) << c.name;
    }
}

TEST(PrivateTexts, ReadingDropsTheTrailingBlanks) {
    std::vector<Integer> words(100, -32767);
    putTextWords("Noted \xE2\x82\xAC", words);  // "Noted " and the euro sign
    EXPECT_EQ(textFromWords(words), "Noted \xE2\x82\xAC");
    // The words 2 and 3 held t and e. Each turns into one blank, so the characters behind them
    // keep their places.
    words[2] = 300;   // no character code: a blank
    words[3] = -5;
    words[20] = 32;   // a blank beyond the text, then unset words
    EXPECT_EQ(textFromWords(words), "No  d \xE2\x82\xAC");
    words.assign(100, 0);  // zero-filled by another writer
    EXPECT_EQ(textFromWords(words), "");
    words.assign(20, -32767);
    EXPECT_EQ(textFromWords(words), "");
}

} // namespace
} // namespace zam::noahdata
