#pragma once
// The word layout of the Noah records: forEachWord(record, visit) calls visit on
// every field of the record that the byte array carries, in the array's order.
// Reading, writing and counting words all go through it.
#include "noahdata/records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zam::noahdata {

template <class T>
inline constexpr bool kIsWord = std::is_same_v<T, Integer> || std::is_enum_v<T>;

template <class T, std::size_t N, class V>
void forEachWord(std::array<T, N>& items, V& visit);

template <class V>
void forEachWord(TMeasCond100& c, V& visit) {
    visit(c.SignalType1), visit(c.SignalType2), visit(c.WarbleModFreq1), visit(c.WarbleModFreq2);
    visit(c.WarbleModSize1), visit(c.WarbleModSize2), visit(c.AUXParm1), visit(c.AUXParm2);
    visit(c.SignalOuput1), visit(c.SignalOuput2), visit(c.PresentType1), visit(c.PresentType2);
    visit(c.PulseModFreq1), visit(c.PulseModFreq2), visit(c.PulseDutyCycle1), visit(c.PulseDutyCycle2);
    visit(c.AMModSize1), visit(c.AMModSize2), visit(c.FMModSize1), visit(c.FMModSize2);
    visit(c.OnTime1), visit(c.OnTime2), visit(c.OffTime1), visit(c.OffTime2), visit(c.SiSiParm1), visit(c.SiSiParm2);
    visit(c.TransType1), visit(c.TransType2), visit(c.TransCalStand1), visit(c.TransCalStand2);
    visit(c.dBWeighting1), visit(c.dBWeighting2), visit(c.Condition1), visit(c.Condition2);
}

template <class V>
void forEachWord(TMeasCond& c, V& visit) {
    forEachWord(static_cast<TMeasCond100&>(c), visit);
    visit(c.speechThresholdType);
    visit(c.lenTransDescr), forEachWord(c.transDescr, visit);
    visit(c.lenHIDescr), forEachWord(c.hiDescr, visit);
    visit(c.lenAuxParmDescr), forEachWord(c.auxparmDescr, visit);
    visit(c.lenWordListName), forEachWord(c.wordListName, visit);
}

template <class V>
void forEachWord(TTonePoint& p, V& visit) {
    visit(p.Freq1), visit(p.Intensity1), visit(p.Freq2), visit(p.Intensity2), visit(p.Status);
}
template <class V>
void forEachWord(TDLIPoint& p, V& visit) {
    visit(p.Freq1), visit(p.Intensity1), visit(p.Freq2), visit(p.Intensity2), visit(p.ModSize), visit(p.Status);
}
template <class V>
void forEachWord(TDLFPoint& p, V& visit) {
    visit(p.Freq1), visit(p.Intensity1), visit(p.Freq2), visit(p.Intensity2), visit(p.ModSize), visit(p.Status);
}
template <class V>
void forEachWord(TSiSiPoint& p, V& visit) {
    visit(p.Freq1), visit(p.Intensity1), visit(p.Freq2), visit(p.Intensity2), visit(p.ModSize), visit(p.NOFHits);
    visit(p.NOFIncrements);
}
template <class V>
void forEachWord(TDecayPoint& p, V& visit) {
    visit(p.Freq1), visit(p.Intensity1), visit(p.Freq2), visit(p.Intensity2), visit(p.StartTimeSec);
    visit(p.EndTimeSec);
}
template <class V>
void forEachWord(TSpeechPoint& p, V& visit) {
    visit(p.Intensity1), visit(p.Intensity2), visit(p.ScorePct), visit(p.Words);
}

template <class C, class P, std::size_t N, class V>
void forEachWord(Audiogram<C, P, N>& a, V& visit) {
    forEachWord(a.measCond, visit);
    forEachWord(a.curve, visit);
}

template <class V>
void forEachWord(tNOAHDateAndTime& d, V& visit) {
    visit(d.lenDateAndTime), forEachWord(d.dateAndTime, visit);
    visit(d.lenTimeDifferential), forEachWord(d.timeDifferential, visit);
}

template <class V>
void forEachWord(TMeasurementsNotes& n, V& visit) {
    visit(n.lenMakeModel), forEachWord(n.makeModel, visit);
    visit(n.lenSerialNo), forEachWord(n.SerialNo, visit);
    forEachWord(n.dateOfLastCalibration, visit);
    visit(n.lenTestMethod), forEachWord(n.testMethod, visit);
    visit(n.lenTestReliability), forEachWord(n.TestReliability, visit);
}

template <class V>
void forEachWord(TToneAvgCalcValues& t, V& visit) {
    visit(t.leftEar1), visit(t.leftEar2), visit(t.rightEar1), visit(t.rightEar2);
}

// The public byte array of format 200; the private record is not part of it.
template <class V>
void forEachWord(TAudioSession200& s, V& visit) {
    forEachWord(s.ToneTHRAudiogram, visit), forEachWord(s.ToneMCLAudiogram, visit);
    forEachWord(s.ToneUCLAudiogram, visit), forEachWord(s.ABLBAudiogram, visit);
    forEachWord(s.StengerAudiogram, visit), forEachWord(s.DLIAudiogram, visit);
    forEachWord(s.DLFAudiogram, visit), forEachWord(s.SiSiAudiogram, visit);
    forEachWord(s.DecayAudiogram, visit), forEachWord(s.SpeechDLAudiogram, visit);
    forEachWord(s.SpeechSRTAudiogram, visit), forEachWord(s.SpeechMCLAudiogram, visit);
    forEachWord(s.SpeechUCLAudiogram, visit);
    forEachWord(s.toneNotes, visit), forEachWord(s.speechNotes, visit), forEachWord(s.toneAvgCalcValues, visit);
}

// The public byte array of format 100: threshold slots 0 to 5 only.
template <class V>
void forEachWord(TAudioSession100& s, V& visit) {
    for (std::size_t i = 0; i < kCarriedThresholds100; ++i) forEachWord(s.ToneTHRAudiogram[i], visit);
    forEachWord(s.ToneMCLAudiogram, visit), forEachWord(s.ToneUCLAudiogram, visit);
    forEachWord(s.ABLBAudiogram, visit), forEachWord(s.StengerAudiogram, visit);
    forEachWord(s.DLIAudiogram, visit), forEachWord(s.DLFAudiogram, visit);
    forEachWord(s.SiSiAudiogram, visit), forEachWord(s.DecayAudiogram, visit);
    forEachWord(s.SpeechDLAudiogram, visit), forEachWord(s.SpeechSRTAudiogram, visit);
    forEachWord(s.SpeechMCLAudiogram, visit), forEachWord(s.SpeechUCLAudiogram, visit);
}

// Points whose fields are all Integers, laid out in memory as in the array: a curve of
// them is one run of words.
template <class P>
inline constexpr bool kIntegerPoint = false;
template <>
inline constexpr bool kIntegerPoint<TSiSiPoint> = sizeof(TSiSiPoint) == 7 * sizeof(Integer);
template <>
inline constexpr bool kIntegerPoint<TDecayPoint> = sizeof(TDecayPoint) == 6 * sizeof(Integer);
template <>
inline constexpr bool kIntegerPoint<TSpeechPoint> = sizeof(TSpeechPoint) == 4 * sizeof(Integer);

// A visitor that takes a run of consecutive Integer fields at once (run(first, words), the
// fields' storage and their number) gets each character array and each curve of Integer
// points that way; any other gets the fields one by one.
template <class T, std::size_t N, class V>
void forEachWord(std::array<T, N>& items, V& visit) {
    constexpr bool run = std::is_same_v<T, Integer> || kIntegerPoint<T>;
    if constexpr (run && requires { visit.run(static_cast<void*>(items.data()), N); }) {
        visit.run(static_cast<void*>(items.data()), sizeof items / sizeof(Integer));
    } else {
        for (auto& item : items) {
            if constexpr (kIsWord<T>)
                visit(item);
            else
                forEachWord(item, visit);
        }
    }
}

// Reads fields from consecutive words, character arrays as one copy each. The caller checks
// that the words reach the record's end.
struct ReadWords {
    const std::int16_t* word;
    template <class F> void operator()(F& field) { field = F(*word++); }
    void run(void* first, std::size_t words) {
        std::memcpy(first, word, words * sizeof(Integer));
        word += words;
    }
};

// The number of words a record occupies in its byte array.
template <class R>
std::size_t wordsOf() {
    static const std::size_t words = [] {
        static R record{};
        std::size_t n = 0;
        auto count = [&n](auto&) { ++n; };
        forEachWord(record, count);
        return n;
    }();
    return words;
}

} // namespace zam::noahdata
