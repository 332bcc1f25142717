/*
 * Small helpers for unit conversion, frequency lookup, dates, paths, grid text and help. The copy
 * and help functions catch every error and report it through showErrorMessage, while the grid text
 * reader answers a failure with an empty string.
 */
#include "host/helpers.h"

#include "help/help.h"
#include "host/error_report.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/clipboard.h"

#include <cmath>
#include <cstdlib>

namespace zam::host {

// An inch has 1440 twips, so at 96 dpi 37.5 twips make 2.5 pixels, and rounding half to even gives
// 2.
int32_t twipsToPixels(double twips, double dpi) { return static_cast<int32_t>(runtime::roundHalfEven(twips * dpi / 1440.0)); }
int32_t pixelsToTwips(double pixels, double dpi) { return static_cast<int32_t>(runtime::roundHalfEven(pixels * 1440.0 / dpi)); }

double Log10(double x) {
    // Written as a negated test so that NaN is refused along with zero and negative numbers.
    if (!(x > 0)) runtime::raise(runtime::err::InvalidProcedureCall);
    return std::log(x) / std::log(10.0);
}

// Only an exact match counts: 1000 gives 4, while 1001 gives -1.
int16_t getFrequencyIndex(double freq) {
    static constexpr int32_t kFrequencies[13] = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};
    if (freq < 125) return -1;
    for (int16_t i = 0; i < 13; ++i)
        if (freq == kFrequencies[i]) return i;
    return -1;
}

int16_t getFrequencyIndex(std::string_view freq) {
    try {
        // Text that is not numeric is looked up as 0, which gives -1.
        return getFrequencyIndex(runtime::isNumeric(freq) ? runtime::toDouble(freq) : 0.0);
    } catch (...) {
        return 0; // a numeric text out of range ("1E400") does not convert
    }
}

bool isDigitChar(std::string_view text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }

int32_t monthsSinceDate(const runtime::DateTime& d) {
    // A date whose whole-day number is 0 counts as 100 months; for other dates the sign is
    // dropped, so a future date gives a positive count too.
    if (runtime::wholeDayNumber(d) == 0) return 100;
    return static_cast<int32_t>(std::llabs(runtime::monthsBetween(d, runtime::today())));
}

void addTrailingBackslash(std::string& path) {
    // A path that ends in a separator before any trailing blanks is left as it is; any other
    // loses its trailing blanks and gains a separator.
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == ' ') --end;
    // "a/  " keeps its blanks, "a  " becomes "a/" and an empty path becomes "/".
    if (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\')) return;
    path.resize(end);
    path += '/';
}

void clearFlexGrid(FlexGridCells& grid) {
    for (int c = grid.fixedCols(); c < grid.cols(); ++c)
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            // The try sits inside the loops so that one failing cell does not stop the rest from
            // being cleared.
            try {
                grid.setCellText(r, c, "");
            } catch (...) {
            }
        }
}

void copySelectionFromMSHFlexGRID(const FlexGridCells& grid) {
    try {
        BusyPointer busy;
        ui::clipboard().setText(grid.selectionText());
    } catch (...) {
        showErrorMessage("copySelectionFromMSHFlexGRID_ERR: ", false, 0);
    }
}

std::string getFlexGridSelectionText(const FlexGridCells& grid, int16_t startRow, int16_t startCol) {
    try {
        BusyPointer busy;
        const int rows = grid.rows(), cols = grid.cols();
        // A start outside the grid falls back to 0, so the text then begins at the first row or
        // column, fixed ones included.
        if (startRow >= rows || startRow < 0) startRow = 0;
        if (startCol >= cols || startCol < 0) startCol = 0;
        std::string text;
        for (int r = startRow; r < rows; ++r) {
            for (int c = startCol; c < cols; ++c) {
                if (c > 0) text += '\t';
                text += grid.cellText(r, c);
            }
            text += '\n';
        }
        return text;
    } catch (...) {
        ResetPointer();
        return {};
    }
}

void openHelpGENERAL(intptr_t, const std::string& helpFile, int32_t, int32_t context) {
    try {
        help::helpViewer().showTopic(helpFile, context);
    } catch (...) {
        showErrorMessage("openHelpGENERAL_ERR: ", false, 0);
    }
}

} // namespace zam::host
