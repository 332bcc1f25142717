/*
 * Holds the state of a grid without drawing it: cell texts and formats, sizes, merging, the
 * current cell and the selection. Setters check their arguments before they store anything, then
 * tell the listeners, which read back what they need. Formatting of a single cell goes through the
 * current cell, so callers move there first; cell texts can be reached directly by row and column.
 * Values a cell does not set itself are looked up in the column's or grid's settings when they are
 * read, so a later change to those still shows.
 */
#include "audiogram/flex_grid.h"

#include "runtime/error.h"

#include <algorithm>

namespace zam::audiogram {

FlexGridModel::FlexGridModel(std::string name, int rows, int cols, int fixedRows, int fixedCols)
    : name_(std::move(name)), rows_(rows), cols_(cols), fixedRows_(fixedRows), fixedCols_(fixedCols) {
    // At least one row and one column must be left over that is not fixed, because the current
    // cell starts there.
    if (rows < 1 || cols < 1 || fixedRows < 0 || fixedCols < 0 || fixedRows >= rows || fixedCols >= cols)
        runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    text_.resize(static_cast<size_t>(rows) * cols);
    format_.resize(text_.size());
    colWidth_.assign(cols, kDefaultColWidth);
    rowHeight_.assign(rows, kDefaultRowHeight);
    colAlignment_.assign(cols, align::General);
    // No value means that the fixed cells follow the column's own alignment until one is set.
    fixedAlignment_.assign(cols, std::nullopt);
    mergeRow_.assign(rows, false);
    mergeCol_.assign(cols, false);
    row_ = rowSel_ = fixedRows;
    col_ = colSel_ = fixedCols;
    // The grid starts exactly as wide as its columns; later changes to column widths do not alter
    // width_.
    width_ = totalColWidth();
}

void FlexGridModel::checkRow(int row) const {
    if (row < 0 || row >= rows_) runtime::raise(kErrSubscriptOutOfRange, "Subscript out of range", name_);
}

void FlexGridModel::checkCol(int col) const {
    if (col < 0 || col >= cols_) runtime::raise(kErrSubscriptOutOfRange, "Subscript out of range", name_);
}

const std::string& FlexGridModel::TextMatrix(int row, int col) const {
    checkRow(row);
    checkCol(col);
    return text_[index(row, col)];
}

void FlexGridModel::setTextMatrix(int row, int col, std::string text) {
    checkRow(row);
    checkCol(col);
    auto& cell = text_[index(row, col)];
    // Writing the same text again tells nobody, which spares listeners needless redraws.
    if (cell == text) return;
    cell = std::move(text);
    notifyChanged();
}

void FlexGridModel::setCurrentCell(int row, int col) {
    checkRow(row);
    checkCol(col);
    // Moving always shrinks the selection to the new cell, even when the current cell stays the
    // same and no events follow.
    rowSel_ = row;
    colSel_ = col;
    if (row == row_ && col == col_) return;
    const int oldRow = row_, oldCol = col_;
    // Listeners hear of the leaving while row_ and col_ still name the old cell, and of the
    // entering once they name the new one. A handler that reads the current cell depends on this
    // order.
    tell([&](FlexGridListener* l) { l->cellLeft(*this, oldRow, oldCol); });
    row_ = row;
    col_ = col;
    tell([&](FlexGridListener* l) { l->cellEntered(*this, row, col); });
}

void FlexGridModel::setRow(int row) { setCurrentCell(row, col_); }
void FlexGridModel::setCol(int col) { setCurrentCell(row_, col); }

// Moves only the far corner of the selection; the current cell stays as the other corner and no
// enter or leave event is sent.
void FlexGridModel::setRowSel(int row) {
    checkRow(row);
    rowSel_ = row;
    notifyChanged();
}

void FlexGridModel::setColSel(int col) {
    checkCol(col);
    colSel_ = col;
    notifyChanged();
}

// The far corner may lie above or left of the current cell: with the current cell at row 5, column
// 3 and the far corner at row 2, column 4, the span is rows 2 to 5, columns 3 to 4.
CellSpan FlexGridModel::selection() const {
    return {std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_), std::max(col_, colSel_)};
}

// Tabs and line feeds stand only between cells and rows, so a single cell gives its bare text and
// the last row has no line feed; a caller that needs one adds it.
std::string FlexGridModel::Clip() const {
    const CellSpan s = selection();
    std::string out;
    for (int r = s.top; r <= s.bottom; ++r) {
        if (r > s.top) out += '\n';
        for (int c = s.left; c <= s.right; ++c) {
            if (c > s.left) out += '\t';
            out += text_[index(r, c)];
        }
    }
    return out;
}

void FlexGridModel::setWidth(int32_t twips) {
    if (twips < 0) runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    width_ = twips;
    notifyChanged();
}

int32_t FlexGridModel::ColWidth(int col) const {
    checkCol(col);
    return colWidth_[col];
}

void FlexGridModel::setColWidth(int col, int32_t twips) {
    checkCol(col);
    if (twips < 0) runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    colWidth_[col] = twips;
    notifyChanged();
}

int32_t FlexGridModel::RowHeight(int row) const {
    checkRow(row);
    return rowHeight_[row];
}

void FlexGridModel::setRowHeight(int row, int32_t twips) {
    checkRow(row);
    // Zero is allowed and hides the row, as the heading grids do with their third row.
    if (twips < 0) runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    rowHeight_[row] = twips;
    notifyChanged();
}

int32_t FlexGridModel::totalColWidth() const {
    int32_t sum = 0;
    for (auto w : colWidth_) sum += w;
    return sum;
}

int32_t FlexGridModel::totalRowHeight() const {
    int32_t sum = 0;
    for (auto h : rowHeight_) sum += h;
    return sum;
}

static void checkAlignment(int16_t alignment, const std::string& name) {
    if (alignment < align::LeftTop || alignment > align::General)
        runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name);
}

int16_t FlexGridModel::ColAlignment(int col) const {
    checkCol(col);
    return colAlignment_[col];
}

void FlexGridModel::setColAlignment(int col, int16_t alignment) {
    checkCol(col);
    checkAlignment(alignment, name_);
    colAlignment_[col] = alignment;
    notifyChanged();
}

int16_t FlexGridModel::FixedAlignment(int col) const {
    checkCol(col);
    return fixedAlignment_[col].value_or(colAlignment_[col]);
}

void FlexGridModel::setFixedAlignment(int col, int16_t alignment) {
    checkCol(col);
    checkAlignment(alignment, name_);
    fixedAlignment_[col] = alignment;
    notifyChanged();
}

void FlexGridModel::setFontSize(float points) {
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(points > 0)) runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    fontSize_ = points;
    notifyChanged();
}

// Needs no range check, since the constructor and setCurrentCell keep the current cell inside the
// grid.
CellFormat& FlexGridModel::currentFormat() { return format_[index(row_, col_)]; }

const CellFormat& FlexGridModel::cellFormat(int row, int col) const {
    checkRow(row);
    checkCol(col);
    return format_[index(row, col)];
}

float FlexGridModel::CellFontSize() const { return effectiveFontSize(row_, col_); }

void FlexGridModel::setCellFontSize(float points) {
    if (!(points > 0)) runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    currentFormat().fontSize = points;
    notifyChanged();
}

OleColor FlexGridModel::CellBackColor() const {
    const auto& f = format_[index(row_, col_)];
    // A cell counts as fixed when either its row or its column is, so the heading corner is fixed
    // too.
    const bool fixed = row_ < fixedRows_ || col_ < fixedCols_;
    return f.backColor.value_or(fixed ? backColorFixed_ : backColor_);
}

void FlexGridModel::setCellBackColor(OleColor color) {
    currentFormat().backColor = color;
    notifyChanged();
}

OleColor FlexGridModel::CellForeColor() const {
    const auto& f = format_[index(row_, col_)];
    const bool fixed = row_ < fixedRows_ || col_ < fixedCols_;
    return f.foreColor.value_or(fixed ? foreColorFixed_ : foreColor_);
}

void FlexGridModel::setCellForeColor(OleColor color) {
    currentFormat().foreColor = color;
    notifyChanged();
}

int16_t FlexGridModel::CellAlignment() const { return effectiveAlignment(row_, col_); }

void FlexGridModel::setCellAlignment(int16_t alignment) {
    checkAlignment(alignment, name_);
    currentFormat().alignment = alignment;
    notifyChanged();
}

// The cell's own alignment wins; a fixed cell then takes the column's fixed alignment, which
// itself falls back to the column alignment that other cells use.
int16_t FlexGridModel::effectiveAlignment(int row, int col) const {
    const auto& f = cellFormat(row, col);
    if (f.alignment) return *f.alignment;
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    return fixed ? FixedAlignment(col) : colAlignment_[col];
}

float FlexGridModel::effectiveFontSize(int row, int col) const {
    return cellFormat(row, col).fontSize.value_or(fontSize_);
}

void FlexGridModel::setMergeCells(int16_t mode) {
    if (mode != merge::Never && mode != merge::Free)
        runtime::raise(kErrInvalidPropertyValue, "Invalid property value", name_);
    mergeCells_ = mode;
    notifyChanged();
}

bool FlexGridModel::MergeRow(int row) const {
    checkRow(row);
    return mergeRow_[row];
}

void FlexGridModel::setMergeRow(int row, bool canMerge) {
    checkRow(row);
    mergeRow_[row] = canMerge;
    notifyChanged();
}

bool FlexGridModel::MergeCol(int col) const {
    checkCol(col);
    return mergeCol_[col];
}

void FlexGridModel::setMergeCol(int col, bool canMerge) {
    checkCol(col);
    mergeCol_[col] = canMerge;
    notifyChanged();
}

// Finds the run of equal texts around a cell within its row. Empty cells never join, and a run may
// cross from fixed into other columns.
CellSpan FlexGridModel::rowRun(int row, int col) const {
    CellSpan s{row, col, row, col};
    const std::string& t = text_[index(row, col)];
    if (mergeCells_ == merge::Never || !mergeRow_[row] || t.empty()) return s;
    while (s.left > 0 && text_[index(row, s.left - 1)] == t) --s.left;
    while (s.right + 1 < cols_ && text_[index(row, s.right + 1)] == t) ++s.right;
    return s;
}

// Merging across a row comes before merging down a column. In the ear heading, the AC cell at row
// 0, column 2 gives row 0, columns 1 to 3, while the frequency caption in column 0 gives rows 0 to
// 1.
CellSpan FlexGridModel::mergedSpan(int row, int col) const {
    checkRow(row);
    checkCol(col);
    CellSpan s = rowRun(row, col);
    if (!s.single() || mergeCells_ == merge::Never || !mergeCol_[col]) return s;
    const std::string& t = text_[index(row, col)];
    if (t.empty()) return s;
    // A row whose cell already belongs to a run across cannot join downwards; otherwise two spans
    // would claim the same cell.
    auto joins = [&](int r) { return text_[index(r, col)] == t && rowRun(r, col).single(); };
    while (s.top > 0 && joins(s.top - 1)) --s.top;
    while (s.bottom + 1 < rows_ && joins(s.bottom + 1)) ++s.bottom;
    return s;
}

void FlexGridModel::Refresh() {
    tell([&](FlexGridListener* l) { l->refreshed(*this); });
}

void FlexGridModel::addListener(FlexGridListener* listener) {
    // Null and repeated registrations are ignored, so a listener is told once per event and one
    // removal is enough.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void FlexGridModel::removeListener(FlexGridListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Tells that something changed but not which cell, so a listener has to read the grid again.
void FlexGridModel::notifyChanged() {
    tell([&](FlexGridListener* l) { l->changed(*this); });
}

} // namespace zam::audiogram
