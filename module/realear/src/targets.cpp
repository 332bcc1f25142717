/*
 * Calculates target gains from an ear's thresholds by one of six rules and enters them in the
 * grid. CreatingTargetCurve collects the thresholds, has targetGains calculate, writes the Target
 * column and header, and starts the drawing. It also records the rule for that ear in
 * targetRuleRecord, which SendTargets reads later. The calculation uses 14 frequencies but the
 * grid has 13 target rows, as 10000 Hz has none.
 */
#include "realear/targets.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "text.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <cmath>
#include <vector>

namespace zam::realear {

// The position in this list is the common index of thresholds, gains, multipliers, offsets and
// corrections. Inserting or moving a frequency means changing all of those tables.
const std::array<int32_t, kTargetPoints> targetFrequencies{125,  250,  500,  750,  1000,  1500,  2000,
                                                           3000, 4000, 6000, 8000, 10000, 12000, 16000};

// One row for each 5 dB step of the 2000 Hz level from 95 up, picked by nalProfoundRow, and one
// column per target frequency.
const std::array<std::array<float, kTargetPoints>, 6> nalProfoundCorrection{{
    {4, 4, 3, 1, 0, -1, -2, -2, -2, -2, -2, -2, -2, -2},
    {6, 6, 4, 2, 0, -2, -3, -3, -3, -3, -3, -3, -3, -3},
    {8, 8, 5, 2, 0, -3, -5, -5, -5, -5, -5, -5, -5, -5},
    {11, 11, 7, 3, 0, -3, -6, -6, -6, -6, -6, -6, -6, -6},
    {13, 13, 8, 4, 0, -4, -8, -8, -8, -8, -8, -8, -8, -8},
    {15, 15, 9, 4, 0, -5, -9, -9, -9, -9, -9, -9, -9, -9},
}};

// In the order of the rule codes 1 to 6, as TargetForm stores the position plus one as the code.
const std::array<const char*, 6> ruleListNames{"NAL-RP", "POGO", "BERGER", "ONETHIRD", "TWOTHIRD", "ONEHALF"};

TargetRuleRecord targetRuleRecord;

namespace {

constexpr std::array<float, kTargetPoints> kNalOffsets{-17, -17, -8, -3, 1, 1, -1, -2, -2, -2, -2, -2, -2, -2};
constexpr std::array<float, kTargetPoints> kPogoOffsets{-10, -10, -5, -2.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<float, kTargetPoints> kBergerMultipliers{0.5f,   0.5f,  0.5f, 0.5f, 0.625f, 0.666f, 0.666f,
                                                              0.588f, 0.5f,  0.5f, 0.5f, 0.5f,   0.5f,   0.5f};
// Shared by the one-third, two-thirds and one-half rules, which differ in their multiplier alone.
constexpr std::array<float, kTargetPoints> kFractionOffsets{-7, -5, -3, 0, 0, 0, 0, 0, 0, -5, -5, -5, -5, -5};

std::array<float, kTargetPoints> filled(float v) {
    std::array<float, kTargetPoints> a{};
    a.fill(v);
    return a;
}

// Entry numbers (1-based) of the NAL-RP sum and of the profound test.
constexpr int k500 = 3, k1000 = 5, k2000 = 7;
constexpr int k10000 = 12;

} // namespace

namespace {

// A rule amounts to gain = multiplier * threshold + offset for each frequency; NAL-RP gets further
// terms in targetGains. An unknown code raises an error.
TargetRule buildRule(int32_t code) {
    TargetRule r;
    r.frequencies = targetFrequencies;
    switch (code) {
    case rule::NalRp:
        r.multipliers = filled(0.31f);
        r.offsets = kNalOffsets;
        break;
    case rule::Pogo:
        r.multipliers = filled(0.5f);
        r.offsets = kPogoOffsets;
        break;
    case rule::Berger:
        r.multipliers = kBergerMultipliers;
        r.offsets = filled(0);
        break;
    case rule::OneThird:
        r.multipliers = filled(0.33f);
        r.offsets = kFractionOffsets;
        break;
    case rule::TwoThirds:
        r.multipliers = filled(0.67f);
        r.offsets = kFractionOffsets;
        break;
    case rule::OneHalf:
        r.multipliers = filled(0.5f);
        r.offsets = kFractionOffsets;
        break;
    default: runtime::raise(runtime::err::InvalidProcedureCall);
    }
    return r;
}

// The six records, made once: they are constants.
const TargetRule& ruleRecord(int32_t code) {
    static const std::array<TargetRule, 6> rules{buildRule(1), buildRule(2), buildRule(3),
                                                 buildRule(4), buildRule(5), buildRule(6)};
    // Protects the index below: code 0 would otherwise turn into a huge unsigned position.
    if (code < 1 || code > 6) runtime::raise(runtime::err::InvalidProcedureCall);
    return rules[static_cast<size_t>(code - 1)];
}

} // namespace

TargetRule targetRule(int32_t code) { return ruleRecord(code); }

std::optional<int> nalProfoundRow(float h2000) {
    // Written as a negated comparison so that NaN also gives no row. A level of 95 gives row 0,
    // 107 gives row 2, and from 120 up it stays at row 5, the last of the table.
    if (!(h2000 >= 95.0f)) return std::nullopt;
    const int row = static_cast<int>(std::floor((h2000 - 95.0f) / 5.0f));
    return std::min(row, 5);
}

std::string ruleHeaderName(int32_t code) {
    static const std::array<const char*, 6> names{"NAL-RP", "POGO", "Berger", "1/3", "2/3", "1/2"};
    if (code < 1 || code > 6) runtime::raise(runtime::err::InvalidProcedureCall);
    return names[static_cast<size_t>(code - 1)];
}

// Fills gaps between measured levels, derives the NAL-RP terms from the filled list and then
// calculates gains for the measured entries alone. Entries without a gain stay empty in the
// result.
TargetLevels targetGains(const TargetLevels& thresholds, int32_t code) {
    const TargetRule& r = ruleRecord(code);
    // Work list 1..14: the measured levels, then the inner gaps bridged (those keep "no data").
    std::array<std::optional<float>, kTargetPoints + 1> level{};
    std::array<bool, kTargetPoints + 1> measured{};
    for (int i = 1; i <= kTargetPoints; ++i) {
        // 10000 Hz is left out of the input, so it gets no gain, though its level may be bridged
        // from its neighbours.
        if (i == k10000) continue;
        level[i] = thresholds[static_cast<size_t>(i - 1)];
        measured[i] = level[i].has_value();
    }
    // Levels below the first measured one stay empty, as there is nothing to interpolate from.
    int i = 1;
    while (!measured[i] && i < kTargetPoints) ++i;
    for (int k = i; k <= kTargetPoints;) {
        if (level[k]) {
            ++k;
            continue;
        }
        int j = k;
        while (j <= kTargetPoints && !level[j]) ++j;
        if (j > kTargetPoints) break; // a gap to the end stays empty
        if (k > 1 && level[k - 1]) {
            // Interpolates by list position, not by Hz. With 40 at 1000 Hz, nothing at 1500 and 50
            // at 2000, the gap gets 40 + 10 * 1 / 2 = 45.
            const float a = *level[k - 1], b = *level[j];
            for (int m = k; m < j; ++m)
                level[m] = a + (b - a) * static_cast<float>(m - k + 1) / static_cast<float>(j - k + 1);
        }
        k = j + 1;
    }

    float x = 0;
    std::optional<int> profound;
    if (code == rule::NalRp) {
        float s = 0;
        // Bridged levels count in this sum; a level that is still empty adds nothing.
        for (int e : {k500, k1000, k2000})
            if (level[e]) s += *level[e];
        // The two branches meet at a sum of 180, where both give 9. A sum of 150 gives 7.5 and one
        // of 200 gives 9 + 0.116 * 20 = 11.32.
        x = s - 180.0f <= 0 ? 0.05f * s : 9.0f + 0.116f * (s - 180.0f);
        if (level[k2000]) profound = nalProfoundRow(*level[k2000]);
    }

    TargetLevels gains{};
    for (int e = 1; e <= kTargetPoints; ++e) {
        // The test on measured comes first, because an empty level must not be dereferenced. It
        // also keeps bridged entries out of the result, and -32768 counts as no data.
        if (!measured[e] || *level[e] == -32768.0f) continue;
        const size_t n = static_cast<size_t>(e - 1);
        const float t = *level[e];
        float g = 0;
        switch (code) {
        case rule::NalRp:
            // With 50 dB at 500, 1000 and 2000 Hz, x is 7.5 and the gain at 1000 Hz becomes 0.31 *
            // 50 + 7.5 + 1 = 24.
            g = r.multipliers[n] * t + x + r.offsets[n];
            if (profound) g += nalProfoundCorrection[static_cast<size_t>(*profound)][n];
            break;
        case rule::Pogo: g = r.multipliers[n] * t + r.offsets[n]; break;
        // The remaining rules round the threshold first, with halves going to the even number:
        // 42.5 is taken as 42.
        default: g = r.multipliers[n] * static_cast<float>(runtime::roundHalfEven(t)) + r.offsets[n]; break;
        }
        // A negative result becomes 0: POGO for 10 dB at 125 Hz gives 5 - 10 = -5 and so a gain of
        // 0.
        gains[n] = g < 0 ? 0.0f : g;
    }
    return gains;
}

void CreatingTargetCurve(audiogram::AudiogramDataGrids& grids, int16_t ear, int32_t code,
                         const std::function<void(int32_t)>& drawTarget) {
    host::PushBusyPointer();
    const int32_t earFlag = ear == 0 ? 0 : 1;
    try {
        audiogram::FlexGridModel& grid = earFlag == 0 ? grids.CrvGrid2 : grids.CrvGrid1;
        audiogram::FlexGridModel& header = earFlag == 0 ? grids.CrvGridHdr2 : grids.CrvGridHdr1;
        const int fixed = grid.FixedRows();
        const int freqCol = grid.FixedCols() - 1;

        // The thresholds, every one converted before anything is written.
        TargetLevels thresholds{};
        for (int r = 0; r < 13; ++r) {
            const int row = fixed + r;
            const int32_t f = runtime::toLong(grid.TextMatrix(row, freqCol));
            const std::string text = trimmed(grid.TextMatrix(row, audiogram::earcol::AcHtl));
            // Starred cells are left out of the calculation just like empty ones.
            if (text.empty() || text.front() == '*') continue;
            // Reading matches rows by their frequency text, so a row with a frequency outside the
            // list is ignored.
            for (int e = 0; e < kTargetPoints; ++e)
                if (targetFrequencies[static_cast<size_t>(e)] == f)
                    thresholds[static_cast<size_t>(e)] = static_cast<float>(runtime::toDouble(text));
        }
        const TargetLevels gains = targetGains(thresholds, code);

        // From here on the old targets are lost, even if no new gain came out. An invalid rule
        // code has already raised an error in targetGains, with the grid still unchanged.
        grids.setModifiedFlag();
        for (int r = 0; r < 13; ++r) grid.setTextMatrix(fixed + r, audiogram::earcol::Target, "");
        grid.Refresh();
        bool created = false;
        for (int e = 0; e < kTargetPoints; ++e) {
            if (!gains[static_cast<size_t>(e)] || e == k10000 - 1) continue;
            // Writing goes by position, so the rows must follow targetFrequencies without 10000
            // Hz. Entry 10 (8000 Hz) goes to row fixed + 10, and entry 12 (12000 Hz) moves up one
            // to fixed + 11.
            const int row = fixed + (e < k10000 - 1 ? e : e - 1);
            grid.setTextMatrix(row, audiogram::earcol::Target,
                               runtime::toText(runtime::toInteger(static_cast<double>(*gains[static_cast<size_t>(e)]))));
            // Gains at 12000 and 16000 Hz are written but do not count as a created curve by
            // themselves.
            if (e < k10000 - 1) created = true;
        }
        grid.Refresh();
        header.setTextMatrix(1, audiogram::earcol::Target, ruleHeaderName(code));

        if (created) {
            if (drawTarget) drawTarget(earFlag);
        } else {
            ui::msgBox("Unable to create a target. There might not be enough AC data points available to create a "
                       "target curve.",
                       ui::mb::OKOnly, host::kApplicationTitle);
        }
        (earFlag == 0 ? targetRuleRecord.rightTargetRule : targetRuleRecord.leftTargetRule) =
            static_cast<uint8_t>(code);
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("CreatingTargetCurveERR: ", false, ui::mb::OKOnly);
    }
}

} // namespace zam::realear
