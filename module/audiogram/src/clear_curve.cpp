/*
 * Empties one ear's curve of a given type in the data grids, together with its masking column
 * where it has one.
 */
#include "audiogram/clear_curve.h"

namespace zam::audiogram {

namespace {

void emptyColumn(FlexGridModel& grid, int col) {
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        try {
            grid.setTextMatrix(r, col, "");
        } catch (...) {
            // One cell that fails leaves the others to be emptied.
        }
    }
}

} // namespace

void clearCurve(AudiogramDataGrids& grids, int16_t curveType, int32_t ear) {
    // cellOf raises on an unknown ear or curve type, so both are tested first and a bad pair
    // clears nothing.
    if ((ear != kRightEar && ear != kLeftEar) || curveType < 0 || curveType >= curve::Count) return;
    const CurveCell cell = grids.cellOf(curveType, static_cast<int16_t>(ear));
    emptyColumn(*cell.grid, cell.col);
    if (cell.maskingCol >= 0) emptyColumn(*cell.grid, cell.maskingCol);
}

} // namespace zam::audiogram
