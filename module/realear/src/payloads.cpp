/*
 * Turns the target column of an ear's grid into the fixed-length word list for the analyzer. Words
 * start as the no-value mark; the short layout copies its cells straight across, while the long
 * one places them as anchors and fills the words around them. The leading words are set last, and
 * payloadHasTargets skips them.
 */
#include "realear/payloads.h"

#include "runtime/numbers.h"

#include <array>

namespace zam::realear {

namespace {

constexpr int16_t kNone = -32768;
// Words of the long layout that take the grid's targets at 250 .. 8000 Hz.
constexpr std::array<int, 10> kLongWords{9, 12, 14, 17, 22, 27, 37, 47, 66, 72};

// The rule's field: 0 NAL-RP, 1 POGO, 2 Berger, 3 one third, 4 one half, 5 two thirds, 14 none.
int ruleField(int32_t rule) {
    // Codes 1 to 4 move down by one, but 5 and 6 break that pattern: one half (6) becomes 4 and
    // two thirds (5) stays 5.
    switch (rule) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 6: return 4;
    case 5: return 5;
    default: return 14;
    }
}

// A numeric cell as a whole number (halves to even); none for any other cell.
std::optional<int16_t> cellTarget(const audiogram::FlexGridModel& grid, int row) {
    const std::string& cell = grid.TextMatrix(row, 6);
    if (!runtime::isNumeric(cell)) return std::nullopt;
    return runtime::toInteger(runtime::toDouble(cell));
}

// 327 gives 32700 and fits; 328 would give 32800 and raises Overflow.
int16_t hundredths(int16_t v) { return runtime::checkedInteger(int64_t{v} * 100); }

} // namespace

int16_t targetRuleWord(int32_t recordedRule, bool shortLayout) {
    const int field = ruleField(recordedRule);
    // Rule 5 in the long layout gives 0x5000 | 0x0800 = 0x5800.
    const int v = (field << 12) | (shortLayout ? 0x8000 : 0x0800);
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

std::vector<int16_t> targetPayload(const audiogram::FlexGridModel& grid, int32_t recordedRule, bool shortLayout) {
    const int first = grid.FixedRows() + 1; // the 125 Hz row is never sent
    std::vector<int16_t> w(shortLayout ? kShortTargetWords : kLongTargetWords, kNone);
    if (shortLayout) {
        // The twelve rows fill words 9 to 20; words 21 to 24 keep the no-value mark.
        for (int i = 0; i < 12; ++i)
            if (const auto v = cellTarget(grid, first + i)) w[static_cast<size_t>(kFirstTargetWord + i)] = hundredths(*v);
    } else {
        std::vector<std::pair<int, int16_t>> placed;
        for (size_t i = 0; i < kLongWords.size(); ++i)
            if (const auto v = cellTarget(grid, first + static_cast<int>(i))) {
                w[static_cast<size_t>(kLongWords[i])] = *v;
                placed.emplace_back(kLongWords[i], *v);
            }
        if (!placed.empty()) {
            // Words before the first anchor repeat its value, as those after the last anchor do
            // below.
            for (int k = kFirstTargetWord; k < placed.front().first; ++k) w[static_cast<size_t>(k)] = placed.front().second;
            for (size_t n = 0; n + 1 < placed.size(); ++n) {
                const auto [p, u] = placed[n];
                const auto [q, v] = placed[n + 1];
                // A straight line by word number: 20 at word 9 and 26 at word 12 give 22 and 24
                // between them. A cell without a number just widens the gap.
                for (int k = p + 1; k < q; ++k)
                    w[static_cast<size_t>(k)] = runtime::toInteger(u + (double(v) - u) * (k - p) / (q - p));
            }
            for (int k = placed.back().first + 1; k < kLongTargetWords; ++k)
                w[static_cast<size_t>(k)] = placed.back().second;
        }
        // Scaling comes after the filling, so filled words are whole dB times 100. The mark must
        // be skipped, as multiplying it would overflow.
        for (int k = kFirstTargetWord; k < kLongTargetWords; ++k)
            if (w[static_cast<size_t>(k)] != kNone) w[static_cast<size_t>(k)] = hundredths(w[static_cast<size_t>(k)]);
    }
    w[0] = 3;
    w[1] = shortLayout ? 0x4880 : 0x4480;
    w[2] = targetRuleWord(recordedRule, shortLayout);
    return w;
}

bool payloadHasTargets(const std::vector<int16_t>& payload) {
    for (size_t k = kFirstTargetWord; k < payload.size(); ++k)
        if (payload[k] != kNone) return true;
    return false;
}

} // namespace zam::realear
