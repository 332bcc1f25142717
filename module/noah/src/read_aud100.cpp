/*
 * Reads the public data of a format-100 action into a session record. The action is validated, its
 * bytes are turned into 16-bit words, and the groups are then taken from those words one after
 * another with a shared cursor. Each step goes to a trace log, which is written at the end or
 * handed to the error report. Private data is not read for this format.
 */
#include "readers.h"

#include "noahdata/layout.h"
#include "noahdata/session_records.h"

#include "host/error_report.h"

#include <array>

namespace zam::noahdata {

namespace {

using Words = std::vector<std::int16_t>;
// Two bytes make one word.
constexpr std::size_t kPublicWords = kPublicBytes100 / 2;

// A format-100 group; only the threshold and speech discrimination groups trace the
// condition's return, and their texts vary from group to group as the log has always had them.
template <class A, std::size_t N>
void readGroup(std::array<A, N>& slots, std::size_t carried, const char* group, const char* calling,
               const char* returned, const char* points, const Words& data, std::int32_t& ind1, TraceLog& log,
               bool tracePoints = false) {
    // The opening text follows one pattern, so the group name is enough to build it; the other
    // texts are passed in whole.
    const std::string start = std::string("start: loop num") + group + "Audiogram on i";
    // The shared reader gets ReadMeasCondAUD100 because conditions of this format have 34 words,
    // not 103. A null return text becomes an empty one. The argument carried tells how many slots
    // the data holds, apart from the array size N.
    detail::readGroup(slots, carried, {start, calling, returned ? returned : "", points, tracePoints}, data, ind1, log,
                      ReadMeasCondAUD100);
}

// The data has no markers between groups, so the order of the calls and the slot counts are the
// layout itself. ind1 runs on from group to group; a swapped call or a wrong count would make
// everything after it read the wrong words.
void readPublic(TAudioSession100& s, const Words& d, TraceLog& log) {
    std::int32_t ind1 = 0;
    // The one group whose points are traced too, through the final true.
    readGroup(s.ToneTHRAudiogram, kCarriedThresholds100, "ToneTHR",
              "calling ReadMeasCondAUD100(session.ToneTHRAudiogram(i).measCond, Data16Bit, ",
              "returned from ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit, ",
              "start: loop numTHRPoints on k", d, ind1, log, true);
    readGroup(s.ToneMCLAudiogram, 6, "ToneMCL",
              "calling ReadMeasCondAUD100(session.ToneMCLAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numMCLPoints on k", d, ind1, log);
    readGroup(s.ToneUCLAudiogram, 6, "ToneUCL",
              "calling ReadMeasCondAUD100(session.ToneUCLAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numUCLPoints on k", d, ind1, log);
    // A single slot is carried here and in the Stenger group, two in each of the four groups after
    // that.
    readGroup(s.ABLBAudiogram, 1, "ABLB", "calling ReadMeasCond100(session.ABLBAudiogram(i).measCond, Data16Bit, ",
              nullptr, "start: loop numABLBPoints on k", d, ind1, log);
    readGroup(s.StengerAudiogram, 1, "Stenger",
              "calling ReadMeasCond100(session.StengerAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numStengerPoints on k", d, ind1, log);
    readGroup(s.DLIAudiogram, 2, "DLI", "calling ReadMeasCond100(session.DLIAudiogram(i).measCond, Data16Bit, ",
              nullptr, "start: loop numDLIPoints on k", d, ind1, log);
    readGroup(s.DLFAudiogram, 2, "DLF", "calling ReadMeasCond(session.DLFAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numDLFPoints on k", d, ind1, log);
    readGroup(s.SiSiAudiogram, 2, "SiSi", "calling ReadMeasCond100(session.SiSiAudiogram(i).measCond, Data16Bit, ",
              nullptr, "start: loop numSiSiPoints on k", d, ind1, log);
    readGroup(s.DecayAudiogram, 2, "Decay", "calling ReadMeasCond100(session.DecayAudiogram(i).measCond, Data16Bit, ",
              nullptr, "start: loop numDecayPoints on k", d, ind1, log);
    // From here on the speech groups follow, each with 12 slots.
    readGroup(s.SpeechDLAudiogram, 12, "SpeechDL",
              "calling ReadMeasCond100(session.SpeechDLAudiogram(i).measCond, Data16Bit, ",
              "returned from ReadMeasCond(session.SpeechDLAudiogram(i).measCond, Data16Bit, ",
              "start: loop numSpeechDLPoints on k", d, ind1, log);
    readGroup(s.SpeechSRTAudiogram, 12, "SpeechSRT",
              "calling ReadMeasCond100(session.SpeechSRTAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numSpeechSRTpoints on k", d, ind1, log);
    readGroup(s.SpeechMCLAudiogram, 12, "SpeechMCL",
              "calling ReadMeasCond100(session.SpeechMCLAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numSpeechMCLPoints on k", d, ind1, log);
    readGroup(s.SpeechUCLAudiogram, 12, "SpeechUCL",
              "calling ReadMeasCond100(session.SpeechUCLAudiogram(i).measCond, Data16Bit, ", nullptr,
              "start: loop numSpeechUCLPoints on k", d, ind1, log);
}

} // namespace

// Returns true when the whole public part has been read. On failure it reports the error and
// returns false, and the session may then be partly filled, so the caller should not use it.
bool READAud100_fromNOAH(TAudioSession100& session, const std::shared_ptr<noah::Action>& act) {
    // The flag outlives the call, so a true from an earlier read must not be taken for this one.
    privateDataFound = false;
    // Created outside the try block because the catch handler still needs it for the error report.
    TraceLog log(detail::traceLogFile());
    try {
        log.line("Initializing READAud100_fromNOAH");
        log.line("Initializing parameter validation");
        // Has to come first: it checks the action against format 100 and supplies the bytes for
        // the steps below.
        const noah::ByteArray& pArray = detail::validateAction(act, 100, log);
        detail::WordArray words;
        detail::publicWords(pArray, kPublicWords, *words, log);
        const Words& data = *words;
        readPublic(session, data, log);
        log.line("return value set to True");
        log.line("READAud100_fromNOAH: normal end of job");
        log.write();
        host::PopPointer();
        return true;
    } catch (...) {
        detail::reportReadError("READAud100_fromNOAH", log);
        return false;
    }
}

} // namespace zam::noahdata
