/*
 * Writes points into the audiogram grids according to a point status and an output code. The three
 * public writers choose a curve type, hand the cell work to writePoint and then refresh the grids.
 * setPointStatus keeps the ear's current curve, while the two listening writers pick the curve
 * from the output code and may change currentCurveType, which later calls read. An exception ends
 * the call with a message box.
 */
#include "audiogram/point_writers.h"

#include "host/paths.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

namespace zam::audiogram {

namespace {

bool isEar(int32_t ear) { return ear == kRightEar || ear == kLeftEar; }

// Writes the point of curve t at the row by the point status; false for status 3, after which
// the writer returns without repainting.
bool writePoint(AudiogramDataGrids& grids, int16_t t, int16_t ear, int row, const std::string& level,
                int32_t status, const std::string& masking) {
    if (status == 3) return false;
    const CurveCell cell = grids.cellOf(t, ear);
    // The status decides which of the two cells changes: 0 writes the level and clears the
    // masking, 1 writes both, 2 writes the masking alone.
    if (cell.maskingCol >= 0) {
        switch (status) {
        case 0:
            cell.grid->setTextMatrix(row, cell.col, level);
            cell.grid->setTextMatrix(row, cell.maskingCol, "");
            break;
        case 1:
            cell.grid->setTextMatrix(row, cell.col, level);
            cell.grid->setTextMatrix(row, cell.maskingCol, masking);
            break;
        case 2:
            // Here the level text carries the masking level: "*45" is stored as "45", and the
            // curve's own cell stays untouched.
            cell.grid->setTextMatrix(row, cell.maskingCol, !level.empty() && level[0] == '*' ? level.substr(1) : level);
            break;
        default: break;
        }
    } else if (status == 0 || status == 1) {
        // Without a masking column the masking text is dropped, and status 2 changes nothing.
        cell.grid->setTextMatrix(row, cell.col, level);
    }
    return true;
}

// True for the statuses that put a level into the curve's own cell; status 2 touches masking only.
bool writes(int32_t status) { return status == 0 || status == 1; }

// The curves are split between Grid3 and the ear's own grid, so both are refreshed whichever one
// took the point.
void repaint(AudiogramDataGrids& grids, int16_t ear) {
    grids.Grid3.Refresh();
    grids.earGrid(ear).Refresh();
}

void report(const char* name) {
    ui::msgBox(std::string(name) + runtime::currentError().description, ui::mb::OKOnly, host::kApplicationTitle);
}

} // namespace

void setPointStatus(AudiogramDataGrids& grids, int32_t ear, int16_t row, const std::string& level,
                    int32_t pointStatus, const std::string& maskingLevel) {
    try {
        if (!isEar(ear)) return;
        const auto e = static_cast<int16_t>(ear);
        const int16_t t = grids.currentCurveType[static_cast<size_t>(e)];
        // A curve type outside the valid range skips the write and still repaints, whereas status
        // 3 on a valid type returns before the repaint.
        if (t >= 0 && t < curve::Count && !writePoint(grids, t, e, row, level, pointStatus, maskingLevel)) return;
        repaint(grids, e);
    } catch (...) {
        report("setPointStatus_ERR: ");
    }
}

// A missing level is passed on as empty text, so status 0 or 1 then empties the cell.
void setPointStatus(AudiogramDataGrids& grids, const PointStatusCall& call) {
    setPointStatus(grids, call.ear, call.row, call.level.value_or(""), call.pointStatus,
                   runtime::toText(call.maskingLevel));
}

void putPointListening(AudiogramDataGrids& grids, int32_t ear, int16_t rowPlusTwo, int16_t outputCode,
                       const std::string& level, int32_t pointStatus, const std::string& maskingLevel) {
    try {
        // The row arrives raised by 2: a rowPlusTwo of 5 addresses row 3.
        const int row = rowPlusTwo - 2;
        if (!isEar(ear)) return;
        const auto e = static_cast<int16_t>(ear);
        // This is a reference, so assigning type below switches the ear's current curve in the
        // shared grids.
        int16_t& type = grids.currentCurveType[static_cast<size_t>(e)];
        // The left ear's codes mirror the right ear's, each pair adding up to 11: 0 and 11, 1 and
        // 10, 3 and 8, 5 and 6 lead to the same branch.
        const bool right = e == kRightEar;
        auto put = [&](int16_t t) { return writePoint(grids, t, e, row, level, pointStatus, maskingLevel); };
        // While the ear is on Other, the output code is not consulted and the curve stays Other.
        if (type == curve::Other) {
            if (!put(curve::Other)) return;
        } else if (outputCode == (right ? 0 : 11)) {
            // An ear on AirUCL stays there and any other type becomes AirHTL, but type is assigned
            // only after put succeeds, so status 3 leaves the selection alone.
            const int16_t t = type == curve::AirUCL ? curve::AirUCL : curve::AirHTL;
            if (!put(t)) return;
            type = t;
        } else if (outputCode == (right ? 1 : 10)) {
            if (!put(curve::BoneHTL)) return;
            type = curve::BoneHTL;
        } else if (outputCode == (right ? 3 : 8)) {
            if (pointStatus == 3) return;
            // Status 2 neither writes nor switches the curve here, but the grids are still
            // repainted below.
            if (writes(pointStatus)) {
                const int16_t t = type == curve::Aided ? curve::Aided : curve::Unaided;
                put(t);
                type = t;
            }
        } else if (outputCode == (right ? 5 : 6)) {
            if (!put(curve::Other)) return;
            // Both ears move to Other only when a point went there.
            if (writes(pointStatus)) type = curve::Other;
        } else if (pointStatus == 3) {
            // A code matching none of the branches writes nothing; it repaints unless the status
            // is 3.
            return;
        }
        repaint(grids, e);
    } catch (...) {
        report("putPointListening_ERR: ");
    }
}

// Takes the same raised row as putPointListening but uses one set of codes for both ears. The
// bone, sound field and other-channel branches set the curve type before the status is looked at,
// so status 3 can switch the curve without writing a point.
void putPointListeningVORP(AudiogramDataGrids& grids, int32_t ear, int16_t rowPlusTwo, int32_t vorpOutputCode,
                           const std::string& level, int32_t pointStatus, const std::string& maskingLevel,
                           int32_t testType, int32_t unaided) {
    try {
        const int row = rowPlusTwo - 2;
        if (!isEar(ear) || vorpOutputCode < 1 || vorpOutputCode > 6) return;
        const auto e = static_cast<int16_t>(ear);
        int16_t& type = grids.currentCurveType[static_cast<size_t>(e)];
        auto put = [&](int16_t t) { return writePoint(grids, t, e, row, level, pointStatus, maskingLevel); };
        switch (vorpOutputCode) {
        case 1:
        case 5: // air conduction
            if (testType == 0 || testType == 2) type = curve::AirHTL;
            if (testType == 1) type = curve::AirUCL;
            // A testType other than 0, 1 or 2 gets its curve here: AirUCL is kept and anything
            // else becomes AirHTL, unless the status is 3.
            if (type != curve::AirUCL && pointStatus != 3) type = curve::AirHTL;
            if (!put(type == curve::AirUCL ? curve::AirUCL : curve::AirHTL)) return;
            grids.earGrid(e).Refresh();
            break;
        case 2:
            type = curve::BoneHTL;
            if (!put(curve::BoneHTL)) return;
            grids.earGrid(e).Refresh();
            break;
        case 3:
        case 6: // sound field
            // Zero selects Aided, and any other value selects Unaided.
            type = unaided == 0 ? curve::Aided : curve::Unaided;
            if (pointStatus == 3) return;
            // Status 2 is held back, so no masking level is written from this branch.
            if (writes(pointStatus)) put(type);
            grids.Grid3.Refresh();
            break;
        default: // 4, the other channel
            type = curve::Other;
            if (!put(curve::Other)) return;
            grids.Grid3.Refresh();
            break;
        }
    } catch (...) {
        report("putPointListeningVORP_ERR: ");
    }
}

} // namespace zam::audiogram
