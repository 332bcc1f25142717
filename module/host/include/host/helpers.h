#pragma once
#include "runtime/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zam::host {

// Decimal logarithm; Invalid procedure call (5) for zero or a negative number.
double Log10(double x);

// Row of an audiogram frequency in audiometricFrequencies, -1 for any other value. Text
// that is not numeric counts as 0; a text that fails to convert gives 0.
int16_t getFrequencyIndex(double freq);
int16_t getFrequencyIndex(std::string_view freq);

// True only for a text of exactly one decimal digit, "0" to "9".
bool isDigitChar(std::string_view text);

// Month boundaries between the date and today (absolute), 100 for the empty date.
int32_t monthsSinceDate(const runtime::DateTime& d);

// Ends a folder path with the folder separator: trailing blanks go first, then "/" is added
// unless the path already ends in "/" or "\" (then it is left as it is).
void addTrailingBackslash(std::string& path);

// What the grid helpers need of a grid of text cells (the audiogram data grids and others).
class FlexGridCells {
public:
    virtual ~FlexGridCells() = default;
    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int fixedRows() const = 0;
    virtual int fixedCols() const = 0;
    virtual std::string cellText(int row, int col) const = 0;
    virtual void setCellText(int row, int col, const std::string& text) = 0;
    // The current selection as the grid copies it: cells separated by Tabs, rows by line ends.
    virtual std::string selectionText() const = 0;
};

// Empties every cell outside the fixed rows and columns.
void clearFlexGrid(FlexGridCells& grid);
// Puts the grid's selection on the clipboard as plain text.
void copySelectionFromMSHFlexGRID(const FlexGridCells& grid);
// Cells from startRow/startCol to the end: a Tab before each cell of a column above 0, a line
// feed after each row. A start outside the grid counts as 0.
std::string getFlexGridSelectionText(const FlexGridCells& grid, int16_t startRow = 0, int16_t startCol = 0);

// Twips to pixels at 1440 per logical inch, halves to even; and back.
int32_t twipsToPixels(double twips, double dpi);
int32_t pixelsToTwips(double pixels, double dpi);

// Opens the help topic of a context number; a missing page is reported, not fatal.
void openHelpGENERAL(intptr_t hwnd, const std::string& helpFile, int32_t ignored, int32_t context);

} // namespace zam::host
