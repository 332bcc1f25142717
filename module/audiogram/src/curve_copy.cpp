/*
 * Deletes all right-ear curves or copies one ear's data over the other's, each after a Yes/No
 * question. Any answer but Yes leaves the grids as they were. The work ends by redrawing the
 * session's curves and showing the averages again, since both depend on the grid contents; errors
 * are reported here and do not reach the caller.
 */
#include "audiogram/curve_copy.h"

#include "audiogram/clear_curve.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "ui/message_box.h"

namespace zam::audiogram {

void Audio_DelAllRIGHT(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host) {
    try {
        if (ui::msgBox("Do you want to delete all the right ear audiometric curves?", ui::mb::YesNo, "Warning!") !=
            ui::mb::Yes)
            return;
        for (int16_t t = curve::AirHTL; t <= curve::Other; ++t) clearCurve(grids, t, kRightEar);
        host.displayAudioSessionCurves();
        showPTAverage(grids, averages);
    } catch (...) {
        host::showErrorMessage("Audio_DelAllRIGHT_Error: ", false, 0);
    }
}

namespace {

// Replaces everything the destination ear holds, including with empty cells, so nothing of its old
// curves remains.
void copyEar(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host, int16_t from, int16_t to) {
    grids.setModifiedFlag();
    const FlexGridModel& source = grids.earGrid(from);
    FlexGridModel& destination = grids.earGrid(to);
    // The source's bounds serve for both grids, which relies on the two ear grids having the same
    // shape. The fixed frequency column is skipped.
    for (int col = source.FixedCols(); col < source.Cols(); ++col)
        for (int row = source.FixedRows(); row < source.Rows(); ++row)
            destination.setTextMatrix(row, col, source.TextMatrix(row, col));
    // Sound-field curves of both ears share Grid3, so they are copied from column to column: left
    // to right takes Aided from column 2 to column 1. The binaural columns are not touched.
    for (int16_t t = curve::Aided; t <= curve::Other; ++t) {
        const CurveCell src = grids.cellOf(t, from), dst = grids.cellOf(t, to);
        for (int row = grids.Grid3.FixedRows(); row < grids.Grid3.Rows(); ++row)
            grids.Grid3.setTextMatrix(row, dst.col, grids.Grid3.TextMatrix(row, src.col));
    }
    destination.Refresh();
    grids.Grid3.Refresh();
    // The curve type boxes are copied before the redraw, so that it finds them already matching
    // the copied data.
    for (int16_t i = curve::AirHTL; i <= curve::Other; ++i) host.setCurveTypeBox(to, i, host.curveTypeBox(from, i));
    host.displayAudioSessionCurves();
    showPTAverage(grids, averages);
}

} // namespace

void copyLtoR(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host) {
    try {
        if (ui::msgBox(std::string("This will replace Right ear data with the Left ear data. ") +
                           "Do you want to continue? ",
                       ui::mb::YesNo, host::kApplicationTitle) != ui::mb::Yes)
            return;
        copyEar(grids, averages, host, kLeftEar, kRightEar);
    } catch (...) {
        host::showErrorMessage("copyLtoR_ERROR: ", true, 0);
    }
}

void copyRtoL(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host) {
    try {
        if (ui::msgBox(std::string("This will replace Left ear data with the Right ear data. ") +
                           "Do you want to continue? ",
                       ui::mb::YesNo, host::kApplicationTitle) != ui::mb::Yes)
            return;
        copyEar(grids, averages, host, kRightEar, kLeftEar);
    } catch (...) {
        host::showErrorMessage("copyRtoL_ERROR: ", true, 0);
    }
}

} // namespace zam::audiogram
