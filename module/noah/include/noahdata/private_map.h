#pragma once
// The word map of the module's private record: which field of TKorvaAUD200Private each of
// the 753 words of its byte array carries. The order is the module's own, not the
// declaration order: the front-panel words come first, left before right in every per-ear
// pair of the general settings, the aid condition before the noise flag in the speech
// settings, each speechogram row as correctWords, Intensity1, Intensity2, ScorePct, Words.
// Words 688 to 752 always hold 0 (Impedance is never stored). The reader and the writer of
// the array both go through this one table.
#include "noahdata/records.h"

#include <array>
#include <cstddef>

namespace zam::noahdata {

inline constexpr std::size_t kPrivateWords = 753;
// The words that carry data, by private version: 1 up to the speech settings, 2 adds the
// speechograms, 3 the RECD and REDD values; 0 for any other version.
inline constexpr std::size_t kPrivateWordsV1 = 488;
inline constexpr std::size_t kPrivateWordsV2 = 648;
inline constexpr std::size_t kPrivateWordsV3 = 688;
constexpr std::size_t privateWordsCarried(int privateVersion) {
    switch (privateVersion) {
    case 1: return kPrivateWordsV1;
    case 2: return kPrivateWordsV2;
    case 3: return kPrivateWordsV3;
    default: return 0;
    }
}

// A run of consecutive words of one kind.
struct PrivateSegment {
    enum class Kind { Single, GeneralArray, SpeechSettings, Speechogram, RealEar };
    Kind kind;
    const char* name;   // the field, as the trace log names it
    std::size_t first;  // first word
    std::size_t count;  // number of words
    Integer& (*field)(TKorvaAUD200Private& p, std::size_t i);  // the field of the run's word i
};

namespace detail {
using G = TKorvaAUDGeneralSettings;
template <Integer G::*F>
constexpr Integer& single(TKorvaAUD200Private& p, std::size_t) { return p.generalSettings.*F; }
template <auto G::*F>
constexpr Integer& general(TKorvaAUD200Private& p, std::size_t i) { return (p.generalSettings.*F)[i]; }
template <std::size_t Set>
constexpr Integer& speechSetting(TKorvaAUD200Private& p, std::size_t i) {
    auto& s = p.speechSettings;
    std::array<Integer, 2>* const order[] = {&s.SRTWL,   &s.SRTOutput,   &s.SRTAidCond,   &s.SRTNoise,
                                             &s.UCLWL,   &s.UCLOutput,   &s.UCLAidCond,   &s.UCLNoise,
                                             &s.MCLWL,   &s.MCLOutput,   &s.MCLAidCond,   &s.MCLNoise,
                                             &s.DiscrWL, &s.DiscrOutput, &s.DiscrAidCond, &s.DiscrNoise};
    return (*order[i])[Set];
}
template <std::size_t Ear>
constexpr Integer& speechogram(TKorvaAUD200Private& p, std::size_t i) {
    auto& row = p.speechogram[Ear].speechData[i / 5];
    Integer* const order[] = {&row.correctWords, &row.Intensity1, &row.Intensity2, &row.ScorePct, &row.Words};
    return *order[i % 5];
}
template <bool Recd, std::size_t Ear>
constexpr Integer& realEar(TKorvaAUD200Private& p, std::size_t i) { return (Recd ? p.RECD : p.REDD)[Ear].vals[i]; }
} // namespace detail

// The map in word order; together the runs cover words 0 to 687 without a gap.
inline constexpr auto kPrivateWordMap = [] {
    using K = PrivateSegment::Kind;
    using G = TKorvaAUDGeneralSettings;
    namespace d = detail;
    return std::array<PrivateSegment, 32>{{
        {K::Single, "audiometerInputL", 0, 1, d::single<&G::audiometerInputL>},
        {K::Single, "audiometerInputR", 1, 1, d::single<&G::audiometerInputR>},
        {K::Single, "audiometerOutputL", 2, 1, d::single<&G::audiometerOutputL>},
        {K::Single, "audiometerOutputR", 3, 1, d::single<&G::audiometerOutputR>},
        {K::Single, "HASimL", 4, 1, d::single<&G::HASimL>},
        {K::Single, "HASimR", 5, 1, d::single<&G::HASimR>},
        {K::Single, "outputReverse", 6, 1, d::single<&G::outputReverse>},
        {K::Single, "patientResponseBtn", 7, 1, d::single<&G::patientResponseBtn>},
        {K::Single, "pulseTone", 8, 1, d::single<&G::pulseTone>},
        {K::Single, "warbleTone", 9, 1, d::single<&G::warbleTone>},
        {K::Single, "ptAvgVal2FreqL", 10, 1, d::single<&G::ptAvgVal2FreqL>},
        {K::Single, "ptAvgVal2FreqR", 11, 1, d::single<&G::ptAvgVal2FreqR>},
        {K::Single, "ptAvgVal3FreqL", 12, 1, d::single<&G::ptAvgVal3FreqL>},
        {K::Single, "ptAvgVal3FreqR", 13, 1, d::single<&G::ptAvgVal3FreqR>},
        {K::Single, "selAnalyzer", 14, 1, d::single<&G::selAnalyzer>},
        {K::Single, "selOperator", 15, 1, d::single<&G::selOperator>},
        {K::GeneralArray, "notesL", 16, 100, d::general<&G::notesL>},
        {K::GeneralArray, "notesR", 116, 100, d::general<&G::notesR>},
        {K::GeneralArray, "reliabilityL", 216, 20, d::general<&G::reliabilityL>},
        {K::GeneralArray, "reliabilityR", 236, 20, d::general<&G::reliabilityR>},
        {K::GeneralArray, "SpecialTest1", 256, 100, d::general<&G::SpecialTest1>},
        {K::GeneralArray, "SpecialTest2", 356, 100, d::general<&G::SpecialTest2>},
        {K::SpeechSettings, "speechSettings(0)", 456, 16, d::speechSetting<0>},
        {K::SpeechSettings, "speechSettings(1)", 472, 16, d::speechSetting<1>},
        {K::Speechogram, "speechogram(0)", 488, 40, d::speechogram<0>},
        {K::Speechogram, "speechogram(1)", 528, 40, d::speechogram<1>},
        {K::Speechogram, "speechogram(2)", 568, 40, d::speechogram<2>},
        {K::Speechogram, "speechogram(3)", 608, 40, d::speechogram<3>},
        {K::RealEar, "RECD(0)", 648, 10, d::realEar<true, 0>},
        {K::RealEar, "RECD(1)", 658, 10, d::realEar<true, 1>},
        {K::RealEar, "REDD(0)", 668, 10, d::realEar<false, 0>},
        {K::RealEar, "REDD(1)", 678, 10, d::realEar<false, 1>},
    }};
}();

// Calls visit(word, field) for every word that carries a field, words 0 to 687 in order.
template <class Visit>
void forEachPrivateWord(TKorvaAUD200Private& p, Visit&& visit) {
    for (const PrivateSegment& s : kPrivateWordMap)
        for (std::size_t i = 0; i < s.count; ++i) visit(s.first + i, s.field(p, i));
}
template <class Visit>
void forEachPrivateWord(const TKorvaAUD200Private& p, Visit&& visit) {
    forEachPrivateWord(const_cast<TKorvaAUD200Private&>(p),
                       [&](std::size_t word, Integer& field) { visit(word, static_cast<const Integer&>(field)); });
}

} // namespace zam::noahdata
