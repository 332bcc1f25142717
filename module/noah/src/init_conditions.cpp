/*
 * Builds the unset values of a measurement record and moves measurement conditions to and from
 * flat word arrays. createInitConditions fills the shared initConditions once, and the two session
 * initialisers copy its prototypes into every audiogram slot, so it has to run before them. The
 * conversion functions work on a running index that each call moves forward.
 */
#include "noahdata/layout.h"
#include "noahdata/session_records.h"

#include "runtime/error.h"

namespace zam::noahdata {

InitConditions initConditions;

namespace {

// Enumeration fields of an unset condition are 1, Integer fields -32767.
void setUnset(TMeasCond100& c) {
    // forEachWord hands over the fields one by one with their own types, so a generic lambda can
    // tell enumerations from integers.
    auto unset = [](auto& field) {
        using F = std::remove_reference_t<decltype(field)>;
        field = std::is_enum_v<F> ? F(1) : F(kUnsetWord);
    };
    forEachWord(c, unset);
}

// Unlike a condition, a point gets -32767 in each field visited, with no exception for
// enumerations.
template <class P>
P unsetPoint() {
    P p{};
    auto unset = [](auto& field) { field = std::remove_reference_t<decltype(field)>(kUnsetWord); };
    forEachWord(p, unset);
    return p;
}

// Picks the prototype by point type at compile time. The last branch takes whatever is not named
// above it, so a new point type needs a branch of its own.
template <class P>
const P& unsetOf() {
    if constexpr (std::is_same_v<P, TTonePoint>) return initConditions.tonePoint;
    else if constexpr (std::is_same_v<P, TDLIPoint>) return initConditions.dliPoint;
    else if constexpr (std::is_same_v<P, TDLFPoint>) return initConditions.dlfPoint;
    else if constexpr (std::is_same_v<P, TSiSiPoint>) return initConditions.sisiPoint;
    else if constexpr (std::is_same_v<P, TDecayPoint>) return initConditions.decayPoint;
    else return initConditions.speechPoint;
}

// Sets every slot's condition and its whole curve; the slot's own template arguments select the
// matching prototypes.
template <class C, class P, std::size_t N, std::size_t M>
void unsetSlots(std::array<Audiogram<C, P, N>, M>& slots) {
    for (auto& a : slots) {
        if constexpr (std::is_same_v<C, TMeasCond>)
            a.measCond = initConditions.measCond;
        else
            a.measCond = initConditions.measCond100;
        a.curve.fill(unsetOf<P>());
    }
}

void checkedRange(std::size_t size, std::int32_t index, std::int32_t words) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number. With index 0 and 103 words, an array of 103 passes and one of 102 raises the error.
    if (index < 0 || static_cast<std::size_t>(index) + static_cast<std::size_t>(words) > size)
        runtime::raise(runtime::err::SubscriptOutOfRange);
}

} // namespace

void createInitConditions() {
    TMeasCond c{};  // threshold type th_Unknown, texts empty
    // Binds to the TMeasCond100 part of c, so the fields TMeasCond adds keep the zero values from
    // the braces.
    setUnset(c);
    initConditions.measCond = c;
    initConditions.measCond100 = static_cast<const TMeasCond100&>(c);
    initConditions.tonePoint = unsetPoint<TTonePoint>();
    initConditions.dliPoint = unsetPoint<TDLIPoint>();
    initConditions.dlfPoint = unsetPoint<TDLFPoint>();
    initConditions.sisiPoint = unsetPoint<TSiSiPoint>();
    initConditions.decayPoint = unsetPoint<TDecayPoint>();
    initConditions.speechPoint = unsetPoint<TSpeechPoint>();
}

// Makes a record ready for writing, where a skipped value must already read as unset. The speech
// settings, the measurement notes and the tone averages are left untouched.
void initAudioSession200(TAudioSession200& s) {
    unsetSlots(s.ABLBAudiogram);
    unsetSlots(s.DecayAudiogram);
    unsetSlots(s.StengerAudiogram);
    unsetSlots(s.SiSiAudiogram);
    unsetSlots(s.DLFAudiogram);
    unsetSlots(s.DLIAudiogram);
    unsetSlots(s.ToneTHRAudiogram);
    unsetSlots(s.ToneMCLAudiogram);
    unsetSlots(s.ToneUCLAudiogram);
    unsetSlots(s.SpeechDLAudiogram);
    unsetSlots(s.SpeechSRTAudiogram);
    unsetSlots(s.SpeechMCLAudiogram);
    unsetSlots(s.SpeechUCLAudiogram);

    auto& p = s.KORVAPrivateDATA;
    auto& g = p.generalSettings;
    for (Integer* f : {&g.pulseTone, &g.warbleTone, &g.outputReverse, &g.patientResponseBtn, &g.HASimR, &g.HASimL,
                       &g.audiometerOutputR, &g.audiometerOutputL, &g.audiometerInputR, &g.audiometerInputL,
                       &g.ptAvgVal2FreqR, &g.ptAvgVal2FreqL, &g.ptAvgVal3FreqR, &g.ptAvgVal3FreqL, &g.selAnalyzer,
                       &g.selOperator})
        *f = kUnsetWord;
    g.notesR.fill(kUnsetWord), g.notesL.fill(kUnsetWord);
    g.reliabilityR.fill(kUnsetWord), g.reliabilityL.fill(kUnsetWord);
    g.SpecialTest1.fill(kUnsetWord), g.SpecialTest2.fill(kUnsetWord);
    // Five values, one for each word of a speech point.
    for (auto& sg : p.speechogram)
        sg.speechData.fill({kUnsetWord, kUnsetWord, kUnsetWord, kUnsetWord, kUnsetWord});
    for (auto* r : {&p.RECD, &p.REDD})
        for (auto& ear : *r) ear.vals.fill(kUnsetWord);
}

void initAudioSession100(TAudioSession100& s) {
    unsetSlots(s.ToneTHRAudiogram);
    unsetSlots(s.ToneMCLAudiogram);
    unsetSlots(s.ToneUCLAudiogram);
    unsetSlots(s.ABLBAudiogram);
    unsetSlots(s.StengerAudiogram);
    unsetSlots(s.DLIAudiogram);
    unsetSlots(s.DLFAudiogram);
    unsetSlots(s.SiSiAudiogram);
    unsetSlots(s.DecayAudiogram);
    unsetSlots(s.SpeechDLAudiogram);
    unsetSlots(s.SpeechSRTAudiogram);
    unsetSlots(s.SpeechMCLAudiogram);
    unsetSlots(s.SpeechUCLAudiogram);
}

// The index ends on the last word read and not behind it: starting at 0 it comes back as 102 after
// 103 words. The caller has to add one before reading on.
void ReadMeasCond(TMeasCond& measCond, const std::vector<std::int16_t>& words, std::int32_t& index) {
    checkedRange(words.size(), index, 103);
    // The range check has to come first, as the reader walks a bare pointer without knowing where
    // the array ends.
    ReadWords read{words.data() + index};
    forEachWord(measCond, read);
    index += 102;
}

// The shorter condition takes 34 words and follows the same index rule, so 0 becomes 33.
void ReadMeasCondAUD100(TMeasCond100& measCond, const std::vector<std::int16_t>& words, std::int32_t& index) {
    checkedRange(words.size(), index, 34);
    ReadWords read{words.data() + index};
    forEachWord(measCond, read);
    index += 33;
}

// The counterpart of ReadMeasCond, with the same field order and index rule. It overwrites
// existing elements and does not grow the vector, which therefore has to be large enough
// beforehand.
void WriteMeasCond(TMeasCond& measCond, std::vector<std::int32_t>& words, std::int32_t& index) {
    checkedRange(words.size(), index, 103);
    std::size_t i = static_cast<std::size_t>(index);
    auto write = [&](auto& field) { words[i++] = static_cast<std::int32_t>(field); };
    forEachWord(measCond, write);
    index += 102;
}

} // namespace zam::noahdata
