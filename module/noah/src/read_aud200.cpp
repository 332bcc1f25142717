/*
 * Reads a format-200 action into a session record, first the public part and then, if the action
 * comes from this module in a known version, the private part. The public words are consumed in
 * layout order with a running index: audiogram groups, two blocks of notes, tone averages. The
 * private words are spread over the record's fields by a word map evaluated at compile time, as
 * far as the data version carries them. Both parts write to the same trace log, and an exception
 * in either makes the whole read fail.
 */
#include "readers.h"

#include "noahdata/layout.h"
#include "noahdata/private_map.h"
#include "noahdata/session_records.h"

#include "bytes/bytes.h"
#include "host/error_report.h"
#include "runtime/error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace zam::noahdata {

namespace {

using Words = std::vector<std::int16_t>;
constexpr std::size_t kPublicWords = kPublicBytes200 / 2;
// The word map and the record's byte size are defined separately; this stops the build if they
// drift apart.
static_assert(kPrivateWords == kPrivateBytes200 / 2);

// A format-200 group: every slot is carried, every condition traced on both sides.
template <class A, std::size_t N>
void readGroup(std::array<A, N>& slots, const detail::GroupText& text, const Words& data, std::int32_t& ind1,
               TraceLog& log) {
    detail::readGroup(slots, N, text, data, ind1, log, ReadMeasCond);
}

// Copies the whole block at once from ind3, which is passed by value, so the caller has to move
// its own index on.
void readNotes(TMeasurementsNotes& n, const Words& data, std::int32_t ind3, TraceLog& log) {
    detail::readWords(n, data, static_cast<std::size_t>(ind3));
    // The log shows the length words and one high element of each array, where a shift in the
    // layout would become visible.
    log.line(".lenMakeModel =", n.lenMakeModel);
    log.line(".makeModel(40) =", n.makeModel[40]);
    log.line(".lenSerialNo =", n.lenSerialNo);
    log.line(".SerialNo(40) =", n.SerialNo[40]);
    log.line(".dateOfLastCalibration.lenDateAndTime =", n.dateOfLastCalibration.lenDateAndTime);
    log.line(".dateOfLastCalibration.dateAndTime(24) =", n.dateOfLastCalibration.dateAndTime[24]);
    log.line(".dateOfLastCalibration.lenTimeDifferential =", n.dateOfLastCalibration.lenTimeDifferential);
    log.line(".dateOfLastCalibration.timeDifferential(6) =", n.dateOfLastCalibration.timeDifferential[6]);
    log.line(".lenTestMethod =", n.lenTestMethod);
    log.line(".testMethod(40) =", n.testMethod[40]);
    log.line(".lenTestReliability =", n.lenTestReliability);
    log.line(".TestReliability(40) =", n.TestReliability[40]);
}

// The groups follow each other without markers, so the call order is the data layout and ind1
// carries the position from one to the next. Every call has to stay in its place even if a group
// is not needed, or the later ones would read the wrong words.
void readPublic(TAudioSession200& s, const Words& data, TraceLog& log) {
    std::int32_t ind1 = 0;
    // The final true also traces the individual points; the other groups leave it at its default.
    readGroup(s.ToneTHRAudiogram,
              {"start: loop numToneTHRAudiogram on i",
               "calling ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit, ",
               "start: loop numTHRPoints on k", true},
              data, ind1, log);
    readGroup(s.ToneMCLAudiogram,
              {"start: loop numToneMCLAudiogram on i",
               "calling ReadMeasCond(session.ToneMCLAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.ToneMCLAudiogram(i).measCond, Data16Bit, ",
               "start: loop numMCLPoints on k"},
              data, ind1, log);
    readGroup(s.ToneUCLAudiogram,
              {"start: loop numToneUCLAudiogram on i",
               "calling ReadMeasCond(session.ToneUCLAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.ToneUCLAudiogram(i).measCond, Data16Bit, ",
               "start: loop numUCLPoints on k"},
              data, ind1, log);
    readGroup(s.ABLBAudiogram,
              {"start: loop numABLBAudiogram on i",
               "calling ReadMeasCond(session.ABLBAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.ABLBAudiogram(i).measCond, Data16Bit, ",
               "start: loop numABLBPoints on k"},
              data, ind1, log);
    readGroup(s.StengerAudiogram,
              {"start: loop numStengerAudiogram on i",
               "calling ReadMeasCond(session.StengerAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.StengerAudiogram(i).measCond, Data16Bit, ",
               "start: loop numStengerPoints on k"},
              data, ind1, log);
    readGroup(s.DLIAudiogram,
              {"start: loop numDLIAudiogram on i",
               "calling ReadMeasCond(session.DLIAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.DLIAudiogram(i).measCond, Data16Bit, ",
               "start: loop numDLIPoints on k"},
              data, ind1, log);
    readGroup(s.DLFAudiogram,
              {"start: loop numDLFAudiogram on i",
               "calling ReadMeasCond(session.DLFAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.DLFAudiogram(i).measCond, Data16Bit, ",
               "start: loop numDLFPoints on k"},
              data, ind1, log);
    readGroup(s.SiSiAudiogram,
              {"start: loop numSiSiAudiogram on i",
               "calling ReadMeasCond(session.SiSiAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.SiSiAudiogram(i).measCond, Data16Bit, ",
               "start: loop numSiSiPoints on k"},
              data, ind1, log);
    readGroup(s.DecayAudiogram,
              {"start: loop numDecayAudiogram on i",
               "calling ReadMeasCond(session.DecayAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.DecayAudiogram(i).measCond, Data16Bit, ",
               "start: loop numDecayPoints on k"},
              data, ind1, log);
    // The four speech groups close the audiogram part. Where the last of them leaves ind1, the
    // notes begin.
    readGroup(s.SpeechDLAudiogram,
              {"start: loop numSpeechDLAudiogram on i",
               "calling ReadMeasCond(session.SpeechDLAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.SpeechDLAudiogram(i).measCond, Data16Bit, ",
               "start: loop numSpeechDLPoints on k"},
              data, ind1, log);
    readGroup(s.SpeechSRTAudiogram,
              {"start: loop numSpeechSRTAudiogram on i",
               "calling ReadMeasCond(session.SpeechSRTAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.SpeechSRTAudiogram(i).measCond, Data16Bit, ",
               "start: loop numSpeechSRTpoints on k"},
              data, ind1, log);
    readGroup(s.SpeechMCLAudiogram,
              {"start: loop numSpeechMCLAudiogram on i",
               "calling ReadMeasCond(session.SpeechMCLAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.SpeechMCLAudiogram(i).measCond, Data16Bit, ",
               "start: loop numSpeechMCLPoints on k"},
              data, ind1, log);
    readGroup(s.SpeechUCLAudiogram,
              {"start: loop numSpeechUCLAudiogram on i",
               "calling ReadMeasCond(session.SpeechUCLAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.SpeechUCLAudiogram(i).measCond, Data16Bit, ",
               "start: loop numSpeechUCLPoints on k"},
              data, ind1, log);

    // Continues right behind the last audiogram group.
    std::int32_t ind3 = ind1;
    log.line("ind3 =", ind3);
    readNotes(s.toneNotes, data, ind3, log);
    log.line("end: with session.toneNotes");
    // A block of notes has 202 words: four texts of 41 words with a length word each make 168, and
    // the calibration date adds 1 + 25 + 1 + 7 = 34.
    ind3 += 202;
    log.line("ind3 =", ind3);
    readNotes(s.speechNotes, data, ind3, log);

    ind3 += 202;
    log.line("ind3 =", ind3);
    auto& avg = s.toneAvgCalcValues;
    detail::readWords(avg, data, static_cast<std::size_t>(ind3));
    log.line("session.toneAvgCalcValues.leftEar1 =", avg.leftEar1);
    log.line("session.toneAvgCalcValues.leftEar2 =", avg.leftEar2);
    log.line("session.toneAvgCalcValues.rightEar1 =", avg.rightEar1);
    log.line("session.toneAvgCalcValues.rightEar2 =", avg.rightEar2);
    // Four averages of one word each, two for either ear.
    ind3 += 4;
    log.line("ind3 =", ind3);
}

// One run of the word map, known at compile time so that its field is reached directly; false
// once the runs reach past the words the version carries.
template <std::size_t S>
bool readSegment(TKorvaAUD200Private& p, const std::array<std::int16_t, kPrivateWords>& w, std::size_t carried,
                 PrivateSegment::Kind& previous, TraceLog& log) {
    using Kind = PrivateSegment::Kind;
    static constexpr PrivateSegment s = kPrivateWordMap[S];
    // Returning false ends the whole chain of runs, which relies on the map being sorted by first
    // word. A run that starts below the limit is still read to its end, even if it reaches past
    // it.
    if (s.first >= carried) return false;
    const auto first = static_cast<std::int32_t>(s.first);
    // The log marks the end of the general and the speech settings and each run's first word.
    if (s.kind != previous && s.kind == Kind::SpeechSettings) {
        log.line("end: with session.KORVAPrivateDATA.generalSettings");
        log.line("ind1 =", first);
        log.line("ind2 =", first);
    }
    // The change of kind is noticed by comparing with the run before, so the closing line of the
    // speech settings appears once, at the first speechogram run.
    if (s.kind != previous && s.kind == Kind::Speechogram) {
        log.line("end: with session.KORVAPrivateDATA.speechSettings");
        log.line("ind1 =", first);
    }
    if constexpr (s.kind == Kind::GeneralArray || s.kind == Kind::SpeechSettings || s.kind == Kind::Speechogram)
        log.line("ind2 =", first);
    // Has to follow the comparisons above and come before the early return below, or the next run
    // would see an outdated kind.
    previous = s.kind;
    // An array's run is one copy where its fields lie one after the other.
    if constexpr (s.kind == Kind::GeneralArray || s.kind == Kind::RealEar) {
        // Compares the address of the last field with where it would lie in an unbroken array; if
        // they differ, the loop below copies word by word. The map entry needs a count of at least
        // 1. Kinds that log single words do not come this way, as a block copy would skip their
        // trace.
        if (&s.field(p, s.count - 1) == &s.field(p, 0) + (s.count - 1)) {
            std::memcpy(&s.field(p, 0), &w[s.first], s.count * sizeof(Integer));
            return true;
        }
    }
    for (std::size_t i = 0; i < s.count; ++i) {
        // A speech point has five words, so a run starting at word 500 logs 500, 505, 510 and so
        // on.
        if constexpr (s.kind == Kind::Speechogram)
            if (i % 5 == 0) log.line("ind3 =", static_cast<std::int32_t>(s.first + i));
        Integer& field = s.field(p, i);
        // The map works on a reference to the real field, so the assignment writes straight into
        // the record.
        field = w[s.first + i];
        if constexpr (s.kind == Kind::Single) log.line(".", s.name, " =", field);
    }
    return true;
}

// Expands to one readSegment call per map entry, joined by &&. They run from left to right and
// stop at the first false, and previous hands the last kind read from call to call and back to
// readPrivate.
template <std::size_t... S>
void readSegments(std::index_sequence<S...>, TKorvaAUD200Private& p, const std::array<std::int16_t, kPrivateWords>& w,
                  std::size_t carried, PrivateSegment::Kind& previous, TraceLog& log) {
    (readSegment<S>(p, w, carried, previous, log) && ...);
}

// The private words through the word map; the version says how far they carry data.
void readPrivate(TKorvaAUD200Private& p, const std::array<std::int16_t, kPrivateWords>& w,
                 const std::shared_ptr<noah::Action>& act, TraceLog& log) {
    using Kind = PrivateSegment::Kind;
    // Older versions may fill fewer words; fields behind this limit keep the values the record
    // came with.
    const std::size_t carried = privateWordsCarried(act->DataType()->privateVersion());
    log.line("ind1 =", 0);
    log.line("ind2 =", 0);
    Kind previous = Kind::Single;
    readSegments(std::make_index_sequence<kPrivateWordMap.size()>(), p, w, carried, previous, log);
    // If the data ends with the speech settings, no speechogram run came to log their end, so it
    // is done here.
    if (previous == Kind::SpeechSettings)
        log.line("end: with session.KORVAPrivateDATA.speechSettings");
    log.line("end: with session.KORVAPrivateDATA.speechograms");
}

} // namespace

// With publicOnly set, the private part is skipped and the public part alone decides the result.
// On failure the session may be partly filled.
bool READAud200_fromNOAH(TAudioSession200& session, const std::shared_ptr<noah::Action>& Act, bool publicOnly) {
    bool result = false;
    // Lives outside the try block so that the catch handler can still report what was traced.
    TraceLog log(detail::traceLogFile());
    try {
        log.line("Initializing READAud200_fromNOAH");
        log.line("Initializing parameter validation");
        const noah::ByteArray& pArray = detail::validateAction(Act, 200, log);
        detail::WordArray words;
        detail::publicWords(pArray, kPublicWords, *words, log);
        const Words& data = *words;
        readPublic(session, data, log);
        // Holds for the normal end alone: an exception in the private part still returns false,
        // because the catch handler does not use this variable.
        result = true;
        log.line("return value set to True");

        log.line("initiating private data check...");
        // Data16BitPRV: its words beyond the private array's keep -32767 (preset below, once
        // the array's words are in).
        std::array<std::int16_t, kPrivateWords> prv;
        privateDataFound = false;
        // Stays empty both when just public data is wanted and when the creator cannot be read, so
        // a single test below covers the two cases.
        std::optional<std::int32_t> creator;
        if (!publicOnly) {
            try {
                creator = Act->creator();
            } catch (...) {
                // A creator that cannot be read means the private data is not ours.
            }
        }
        // The data type is not asked for a version without a creator; the 0 used instead fails the
        // range test below.
        const std::int16_t version = creator ? Act->DataType()->privateVersion() : 0;
        // The creator is tested for presence before it is dereferenced at the end. Data from
        // another module, or with a version outside 1 to 3, is passed over without an error and
        // the read still succeeds.
        if (creator && version >= 1 && version <= 3 && *creator == moduleIdentifier) {
            privateDataFound = true;
            log.line("private data found...");
            // Missing private data in an action that claims to have it is treated as an error, and
            // the outer handler turns it into a failed read.
            const std::optional<noah::ByteArray>& pArrayPRV = Act->privateDataView();
            if (!pArrayPRV)
                runtime::raise(runtime::err::TypeMismatch);
            log.line("assigned private data to pArrayPRV");
            log.line("start: loop step 2 on i");
            // Whole words only, and no more than the record holds.
            const std::size_t words = std::min(pArrayPRV->size() / 2, kPrivateWords);
            if constexpr (std::endian::native == std::endian::little) {
                // The words are stored as this machine holds them (byteToInt's join): one copy.
                if (words) std::memcpy(prv.data(), pArrayPRV->data(), words * 2);
            } else {
                for (std::size_t i = 0; i < words; ++i)
                    bytes::byteToInt(prv[i], (*pArrayPRV)[2 * i], (*pArrayPRV)[2 * i + 1]);
            }
            // Needed before readPrivate, because prv is declared without values. If 300 words came
            // in, the fill starts at index 300; if the array is full, the range is empty.
            std::fill(prv.begin() + static_cast<std::ptrdiff_t>(words), prv.end(), kUnsetWord);
            log.line("end: loop on i");
            readPrivate(session.KORVAPrivateDATA, prv, Act, log);
        }
        log.line("READAud200_fromNOAH: normal end of job");
        log.write();
        host::PopPointer();
        return result;
    } catch (...) {
        detail::reportReadError("READAud200_fromNOAH", log);
        return false;
    }
}

} // namespace zam::noahdata
