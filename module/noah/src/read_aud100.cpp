#include "readers.h"

#include "noahdata/layout.h"
#include "noahdata/session_records.h"

#include "host/error_report.h"

#include <array>

namespace zam::noahdata {

namespace {

using Words = std::vector<std::int16_t>;
constexpr std::size_t kPublicWords = kPublicBytes100 / 2;

struct GroupText {
    const char* group;        // as in "start: loop num<group>Audiogram on i"
    const char* calling;
    const char* returned;     // none for most groups
    const char* points;
    bool tracePoints = false;
};

template <class A, std::size_t N>
void readGroup(std::array<A, N>& slots, std::size_t carried, const GroupText& text, const Words& data,
               std::int32_t& ind1, TraceLog& log) {
    const auto recordWords = static_cast<std::int32_t>(wordsOf<A>());
    const auto pointWords = static_cast<std::int32_t>(wordsOf<typename A::PointType>());
    log.line(std::string("start: loop num") + text.group + "Audiogram on i");
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(carried); ++i) {
        log.line("i =", i);
        std::int32_t ind2 = ind1 + i * recordWords;
        log.line("ind2 =", ind2);
        log.line(text.calling, ind2, ")");
        ReadMeasCondAUD100(slots[i].measCond, data, ind2);
        if (text.returned) log.line(text.returned, ind2, ")");
        log.line(text.points);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(A::kPoints); ++k) {
            const std::int32_t ind3 = ind2 + 1 + k * pointWords;
            if constexpr (std::is_same_v<typename A::PointType, TTonePoint>) {
                if (text.tracePoints) {
                    detail::readTracedTonePoint(slots[i].curve[k], data, ind3, k, log);
                    continue;
                }
            }
            detail::readWords(slots[i].curve[k], data, static_cast<std::size_t>(ind3));
        }
        log.line("end: loop on k");
    }
    log.line("end: loop on i");
    ind1 += static_cast<std::int32_t>(carried) * recordWords;
    log.line("ind1 =", ind1);
}

void readPublic(TAudioSession100& s, const Words& d, TraceLog& log) {
    std::int32_t ind1 = 0;
    readGroup(s.ToneTHRAudiogram, kCarriedThresholds100,
              {"ToneTHR", "calling ReadMeasCondAUD100(session.ToneTHRAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.ToneTHRAudiogram(i).measCond, Data16Bit, ",
               "start: loop numTHRPoints on k", true},
              d, ind1, log);
    readGroup(s.ToneMCLAudiogram, 6,
              {"ToneMCL", "calling ReadMeasCondAUD100(session.ToneMCLAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numMCLPoints on k"},
              d, ind1, log);
    readGroup(s.ToneUCLAudiogram, 6,
              {"ToneUCL", "calling ReadMeasCondAUD100(session.ToneUCLAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numUCLPoints on k"},
              d, ind1, log);
    readGroup(s.ABLBAudiogram, 1,
              {"ABLB", "calling ReadMeasCond100(session.ABLBAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numABLBPoints on k"},
              d, ind1, log);
    readGroup(s.StengerAudiogram, 1,
              {"Stenger", "calling ReadMeasCond100(session.StengerAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numStengerPoints on k"},
              d, ind1, log);
    readGroup(s.DLIAudiogram, 2,
              {"DLI", "calling ReadMeasCond100(session.DLIAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numDLIPoints on k"},
              d, ind1, log);
    readGroup(s.DLFAudiogram, 2,
              {"DLF", "calling ReadMeasCond(session.DLFAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numDLFPoints on k"},
              d, ind1, log);
    readGroup(s.SiSiAudiogram, 2,
              {"SiSi", "calling ReadMeasCond100(session.SiSiAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numSiSiPoints on k"},
              d, ind1, log);
    readGroup(s.DecayAudiogram, 2,
              {"Decay", "calling ReadMeasCond100(session.DecayAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numDecayPoints on k"},
              d, ind1, log);
    readGroup(s.SpeechDLAudiogram, 12,
              {"SpeechDL", "calling ReadMeasCond100(session.SpeechDLAudiogram(i).measCond, Data16Bit, ",
               "returned from ReadMeasCond(session.SpeechDLAudiogram(i).measCond, Data16Bit, ",
               "start: loop numSpeechDLPoints on k"},
              d, ind1, log);
    readGroup(s.SpeechSRTAudiogram, 12,
              {"SpeechSRT", "calling ReadMeasCond100(session.SpeechSRTAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numSpeechSRTpoints on k"},
              d, ind1, log);
    readGroup(s.SpeechMCLAudiogram, 12,
              {"SpeechMCL", "calling ReadMeasCond100(session.SpeechMCLAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numSpeechMCLPoints on k"},
              d, ind1, log);
    readGroup(s.SpeechUCLAudiogram, 12,
              {"SpeechUCL", "calling ReadMeasCond100(session.SpeechUCLAudiogram(i).measCond, Data16Bit, ", nullptr,
               "start: loop numSpeechUCLPoints on k"},
              d, ind1, log);
}

} // namespace

bool READAud100_fromNOAH(TAudioSession100& session, const std::shared_ptr<noah::Action>& act) {
    privateDataFound = false;
    TraceLog log(traceLogPath());
    try {
        log.removeOld();
        log.line("Initializing READAud100_fromNOAH");
        log.line("Initializing parameter validation");
        detail::validateAction(act, 100, log);
        const Words data = detail::publicWords(act, kPublicWords, log);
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
