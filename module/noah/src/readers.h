#pragma once
// What the two readers share: the checks of an action, the word array and the error report.
#include "trace_log.h"

#include "noahdata/layout.h"

#include "noah/noah.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zam::noahdata::detail {

// The five checks in their order; each passed check is logged, a failed one raises error 1.
// Gives the public data the last check found, so that it is copied out of the action once.
noah::ByteArray validateAction(const std::shared_ptr<noah::Action>& act, std::int16_t format, TraceLog& log);

// Joins bytes 2w and 2w+1 of the public data into word w for `words` words.
// Data shorter than that raises "Subscript out of range"; longer data is read that far.
std::vector<std::int16_t> publicWords(const noah::ByteArray& publicData, std::size_t words, TraceLog& log);

// The error path: closes the log with its last line, empties the pointer stack and
// shows the report of the exception being handled.
void reportReadError(const char* procedure, TraceLog& log);

// Reads the fields of any record from consecutive words.
template <class R> void readWords(R& record, const std::vector<std::int16_t>& words, std::size_t first) {
    auto read = [&](auto& field) { field = std::remove_reference_t<decltype(field)>(words.at(first++)); };
    forEachWord(record, read);
}

// A tone point of the threshold groups, traced field by field.
inline void readTracedTonePoint(TTonePoint& p, const std::vector<std::int16_t>& words, std::int32_t ind3,
                                std::int32_t k, TraceLog& log) {
    log.line("k =", k);
    log.line("ind3 =", ind3);
    const auto at = [&](std::int32_t offset) { return words.at(static_cast<std::size_t>(ind3 + offset)); };
    p.Freq1 = at(0);
    log.line(".Freq1 =", p.Freq1);
    p.Intensity1 = at(1);
    log.line(".Intensity1 =", p.Intensity1);
    p.Freq2 = at(2);
    log.line(".Freq2 =", p.Freq2);
    p.Intensity2 = at(3);
    log.line(".Intensity2 =", p.Intensity2);
    p.Status = EnTPointStatus(at(4));
    log.line(".Status =", p.Status);
}

// The trace texts of one audiogram group.
struct GroupText {
    std::string start;        // logged once before the group
    std::string calling;      // before each condition, followed by its first word
    std::string returned;     // after each condition, followed by its last word; empty: not logged
    std::string points;       // before each curve
    bool tracePoints = false; // the tone thresholds log every point field
};

// Reads the first `carried` audiograms of a group that starts at word ind1, leaving
// ind1 at the next group's first word. readCondition reads one measurement condition
// and leaves its index at the condition's last word.
template <class A, std::size_t N, class ReadCondition>
void readGroup(std::array<A, N>& slots, std::size_t carried, const GroupText& text,
               const std::vector<std::int16_t>& data, std::int32_t& ind1, TraceLog& log, ReadCondition readCondition) {
    const auto recordWords = static_cast<std::int32_t>(wordsOf<A>());
    const auto pointWords = static_cast<std::int32_t>(wordsOf<typename A::PointType>());
    log.line(text.start);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(carried); ++i) {
        log.line("i =", i);
        std::int32_t ind2 = ind1 + i * recordWords;
        log.line("ind2 =", ind2);
        log.line(text.calling, ind2, ")");
        readCondition(slots[i].measCond, data, ind2);
        if (!text.returned.empty())
            log.line(text.returned, ind2, ")");
        log.line(text.points);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(A::kPoints); ++k) {
            const std::int32_t ind3 = ind2 + 1 + k * pointWords;
            if constexpr (std::is_same_v<typename A::PointType, TTonePoint>) {
                if (text.tracePoints) {
                    readTracedTonePoint(slots[i].curve[k], data, ind3, k, log);
                    continue;
                }
            }
            readWords(slots[i].curve[k], data, static_cast<std::size_t>(ind3));
        }
        log.line("end: loop on k");
    }
    log.line("end: loop on i");
    ind1 += static_cast<std::int32_t>(carried) * recordWords;
    log.line("ind1 =", ind1);
}

} // namespace zam::noahdata::detail
