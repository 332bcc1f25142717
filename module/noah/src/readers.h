#pragma once
// What the two readers share: the checks of an action, the word array and the error report.
#include "trace_log.h"

#include "noahdata/layout.h"

#include "noah/noah.h"
#include "runtime/error.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zam::noahdata::detail {

// The trace log's file, as traceLogPath names it.
std::string traceLogFile();

// The five checks in their order; each passed check is logged, a failed one raises error 1.
// Gives the public data the last check found, as the action holds it (no copy).
const noah::ByteArray& validateAction(const std::shared_ptr<noah::Action>& act, std::int16_t format, TraceLog& log);

// The word array of one read: its storage is the thread's, kept for its next read, so that
// a read neither allocates nor faults in its tens of KB again.
class WordArray {
public:
    WordArray();
    ~WordArray();
    WordArray(const WordArray&) = delete;
    WordArray& operator=(const WordArray&) = delete;
    std::vector<std::int16_t>& operator*() { return words_; }

private:
    std::vector<std::int16_t> words_;
};

// Joins bytes 2w and 2w+1 of the public data into word w for `words` words, into `data`.
// Data shorter than that raises "Subscript out of range"; longer data is read that far.
void publicWords(const noah::ByteArray& publicData, std::size_t words, std::vector<std::int16_t>& data,
                 TraceLog& log);

// The error path: closes the log with its last line, empties the pointer stack and
// shows the report of the exception being handled.
void reportReadError(const char* procedure, TraceLog& log);

// Raises "Subscript out of range" unless words first .. first + count - 1 exist.
inline void checkWords(const std::vector<std::int16_t>& words, std::size_t first, std::size_t count) {
    if (first > words.size() || words.size() - first < count) runtime::raise(runtime::err::SubscriptOutOfRange);
}

// Reads the fields of any record from consecutive words.
template <class R> void readWords(R& record, const std::vector<std::int16_t>& words, std::size_t first) {
    checkWords(words, first, wordsOf<R>());
    ReadWords read{words.data() + first};
    forEachWord(record, read);
}

// The two lines that open a traced point, "k =" and "ind3 =" with their numbers: they follow
// from the layout alone, so they are made once per point position and copied afterwards.
struct PointHead {
    bool made = false;
    std::uint8_t size = 0;
    std::int32_t k = 0, ind3 = 0;
    char text[2 * (TraceLog::roomFor("ind3 ="))] = {};
    void make(std::int32_t atK, std::int32_t atInd3) {
        size = static_cast<std::uint8_t>(
            TraceLog::lineAt(TraceLog::lineAt(text, "k =", atK), "ind3 =", atInd3) - text);
        made = true, k = atK, ind3 = atInd3;
    }
};

// A tone point of the threshold groups, traced field by field.
inline void readTracedTonePoint(TTonePoint& p, const std::vector<std::int16_t>& words, std::int32_t ind3,
                                std::int32_t k, TraceLog& log, PointHead& head) {
    static constexpr std::size_t kRoom = sizeof head.text + TraceLog::roomFor(".Freq1 =") +
                                         TraceLog::roomFor(".Intensity1 =") + TraceLog::roomFor(".Freq2 =") +
                                         TraceLog::roomFor(".Intensity2 =") + TraceLog::roomFor(".Status =");
    if (!head.made || head.k != k || head.ind3 != ind3) head.make(k, ind3);
    TraceLog::Lines lines(log, kRoom);
    lines.made(head.text, head.size);
    checkWords(words, static_cast<std::size_t>(ind3), 5);  // the log keeps the lines before
    const std::int16_t* w = words.data() + ind3;
    p.Freq1 = w[0];
    p.Intensity1 = w[1];
    p.Freq2 = w[2];
    p.Intensity2 = w[3];
    p.Status = EnTPointStatus(w[4]);
    lines.line(".Freq1 =", p.Freq1);
    lines.line(".Intensity1 =", p.Intensity1);
    lines.line(".Freq2 =", p.Freq2);
    lines.line(".Intensity2 =", p.Intensity2);
    lines.line(".Status =", p.Status);
}

// The trace texts of one audiogram group.
struct GroupText {
    std::string_view start;    // logged once before the group
    std::string_view calling;  // before each condition, followed by its first word
    std::string_view returned; // after each condition, followed by its last word; empty: not logged
    std::string_view points;   // before each curve
    bool tracePoints = false;  // the tone thresholds log every point field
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
        std::int32_t ind2 = ind1 + i * recordWords;
        {
            TraceLog::Lines lines(log, TraceLog::roomFor("i =") + TraceLog::roomFor("ind2 =") +
                                           TraceLog::roomFor(text.calling) + 1);
            lines.line("i =", i);
            lines.line("ind2 =", ind2);
            lines.line(text.calling, ind2, ")");
        }
        readCondition(slots[i].measCond, data, ind2);
        {
            TraceLog::Lines lines(log, TraceLog::roomFor(text.returned) + 1 + TraceLog::roomFor(text.points));
            if (!text.returned.empty())
                lines.line(text.returned, ind2, ")");
            lines.line(text.points);
        }
        // The curve's points from the word after the condition's last.
        [&] {
            if constexpr (std::is_same_v<typename A::PointType, TTonePoint>) {
                if (text.tracePoints) {
                    thread_local std::array<std::array<PointHead, A::kPoints>, N> heads;
                    for (std::int32_t k = 0; k < static_cast<std::int32_t>(A::kPoints); ++k)
                        readTracedTonePoint(slots[i].curve[k], data, ind2 + 1 + k * pointWords, k, log,
                                            heads[i][k]);
                    return;
                }
            }
            readWords(slots[i].curve, data, static_cast<std::size_t>(ind2 + 1));
        }();
        log.line("end: loop on k");
    }
    log.line("end: loop on i");
    ind1 += static_cast<std::int32_t>(carried) * recordWords;
    log.line("ind1 =", ind1);
}

} // namespace zam::noahdata::detail
