/*
 * Computes a pure tone average per ear from the grid cells of one configured curve and shows it in
 * that ear's text box. showPTAverage runs calcPTAvg for both ears and passes the result to
 * setText, which notifies listeners. The settings supply the curve type and the flags of the
 * frequencies that take part.
 */
#include "audiogram/pure_tone_average.h"

#include "host/error_report.h"
#include "runtime/numbers.h"

namespace zam::audiogram {

void PureToneAverages::setText(int ear, std::string text) {
    auto& box = PtAvg2Text.at(static_cast<size_t>(ear));
    // Listeners hear only of real changes, so recomputing after a stored point is silent while the
    // average holds.
    if (box == text) return;
    box = std::move(text);
    changed.notify();
}

// Flags 0 to 10 equal their rows, while flag 11 reads row 12, so row 11 never takes part.
int ptAvgFlagRow(int flag) { return flag == 11 ? 12 : flag; }

namespace {

const FlexGridModel& averageGrid(const AudiogramDataGrids& grids, int16_t curveType, int32_t ear, int& col) {
    static constexpr int kSoundFieldCol[3][2] = {{1, 2}, {4, 5}, {7, 8}};
    const bool right = ear == kRightEar;
    switch (curveType) {
    case curve::AirHTL: col = earcol::AcHtl; break;
    case curve::AirUCL: col = earcol::AcUcl; break;
    case curve::BoneHTL: col = earcol::BcHtl; break;
    // Sound field curves share Grid3 with a pair of columns per type, right ear first: one type
    // above Aided, the left ear reads column 5. The index stays within the table only because
    // calcPTAvg has checked the range of curveType.
    default: col = kSoundFieldCol[curveType - curve::Aided][right ? 0 : 1]; return grids.Grid3;
    }
    return right ? grids.CrvGrid2 : grids.CrvGrid1;
}

} // namespace

std::optional<int16_t> calcPTAvg(const AudiogramDataGrids& grids, const host::AudiometricSettings& settings,
                                 int32_t ear) {
    try {
        const int16_t curveType = settings.ptAvgFrequencyCurve;
        if (curveType < curve::AirHTL || curveType > curve::Other) return std::nullopt;
        int col = 0;
        const FlexGridModel& grid = averageGrid(grids, curveType, ear, col);
        // The sum is kept in 32 bits: twelve 16-bit levels cannot leave that range.
        int32_t count = 0, sum = 0;
        for (int flag = 0; flag < 12; ++flag) {
            if (!settings.ptAvgFrequencies.Both[static_cast<size_t>(flag)]) continue;
            const int row = ptAvgFlagRow(flag);
            // A flag whose row lies beyond the grid's data rows is passed over.
            if (row >= grid.Rows() - grid.FixedRows()) continue;
            const std::string& text = grid.TextMatrix(grid.FixedRows() + row, col);
            // Cells marked with an asterisk count neither in the sum nor in the divisor.
            if (text.find('*') != std::string::npos || !runtime::isNumeric(text)) continue;
            ++count;
            // Levels of 20, 25 and 30 give 75 / 3 = 25.
            sum += runtime::toInteger(runtime::toDouble(text));
        }
        // No usable cell gives no value instead of 0, which could be a real average; the box is
        // then shown empty.
        if (count == 0) return std::nullopt;
        return runtime::toInteger(static_cast<double>(sum) / count);
    } catch (...) {
        host::showErrorMessage("calcPTAvg_ERR: ", false, 0);
        return std::nullopt;
    }
}

void showPTAverage(const AudiogramDataGrids& grids, PureToneAverages& averages,
                   const host::AudiometricSettings& settings) {
    for (int32_t ear : {kRightEar, kLeftEar}) {
        const auto average = calcPTAvg(grids, settings, ear);
        averages.setText(ear, average ? runtime::toText(*average) : std::string());
    }
}

void showPTAverage(const AudiogramDataGrids& grids, PureToneAverages& averages) {
    showPTAverage(grids, averages, host::audiometerSettings);
}

} // namespace zam::audiogram
