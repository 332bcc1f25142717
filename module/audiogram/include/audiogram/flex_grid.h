#pragma once
#include "host/helpers.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A headless grid of text cells with the properties the audiogram code uses of a flex grid:
// fixed counts, cell text by row and column, a current cell and a selection, widths and
// heights in twips, alignments, per-cell font size, colours and alignment, merging, and a
// Refresh that tells the views. Views (in the window library) listen and draw; they hold no
// data of their own.
namespace zam::audiogram {

// Alignment codes of the flex grid.
namespace align {
inline constexpr int16_t LeftTop = 0;
inline constexpr int16_t LeftCenter = 1;
inline constexpr int16_t LeftBottom = 2;
inline constexpr int16_t CenterTop = 3;
inline constexpr int16_t CenterCenter = 4;
inline constexpr int16_t CenterBottom = 5;
inline constexpr int16_t RightTop = 6;
inline constexpr int16_t RightCenter = 7;
inline constexpr int16_t RightBottom = 8;
inline constexpr int16_t General = 9; // text left, numbers right, vertically centred
} // namespace align

// Merge modes: never, or free (equal neighbours merge in rows and columns that may merge).
namespace merge {
inline constexpr int16_t Never = 0;
inline constexpr int16_t Free = 1;
} // namespace merge

// Colours are OLE colour values: &H00BBGGRR, or &H800000nn for system colour nn.
using OleColor = uint32_t;
inline constexpr OleColor kSystemColorFlag = 0x80000000u;

inline constexpr int32_t kTwipsPerInch = 1440;
inline constexpr int32_t kDefaultColWidth = 960;
inline constexpr int32_t kDefaultRowHeight = 240;

// Error number of an address outside the grid, as the flex grid raises it.
inline constexpr int32_t kErrSubscriptOutOfRange = 381;
// Error number of a property value that the grid does not take.
inline constexpr int32_t kErrInvalidPropertyValue = 380;

struct CellFormat {
    std::optional<float> fontSize;      // none: the grid's font size
    std::optional<OleColor> backColor;  // none: the grid's colour for the cell's kind
    std::optional<OleColor> foreColor;
    std::optional<int16_t> alignment;   // none: the column's (or fixed) alignment
};

// The block of cells one merged cell covers (inclusive); a single cell covers itself.
struct CellSpan {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const CellSpan&) const = default;
    bool single() const { return top == bottom && left == right; }
};

class FlexGridModel;

// Told of the current cell's moves and of changes. Every method has an empty default.
class FlexGridListener {
public:
    virtual ~FlexGridListener() = default;
    virtual void cellLeft(const FlexGridModel&, int /*row*/, int /*col*/) {}
    virtual void cellEntered(const FlexGridModel&, int /*row*/, int /*col*/) {}
    // A text, format or layout changed (views may repaint lazily).
    virtual void changed(const FlexGridModel&) {}
    // Refresh was called (views repaint now).
    virtual void refreshed(const FlexGridModel&) {}
};

class FlexGridModel : public host::FlexGridCells {
public:
    FlexGridModel(std::string name, int rows, int cols, int fixedRows, int fixedCols);
    FlexGridModel(const FlexGridModel&) = delete;
    FlexGridModel& operator=(const FlexGridModel&) = delete;

    const std::string& name() const { return name_; }

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }

    // Cell text; an address outside the grid raises 381.
    const std::string& TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, std::string text);

    // The current cell. Moving it tells the listeners the cell left, then the cell entered;
    // it also collapses the selection to the new current cell.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void setRow(int row);
    void setCol(int col);
    void setCurrentCell(int row, int col);
    const std::string& Text() const { return TextMatrix(row_, col_); }
    void setText(std::string text) { setTextMatrix(row_, col_, std::move(text)); }

    // The selection runs from the current cell to (RowSel, ColSel), in either direction.
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    void setRowSel(int row);
    void setColSel(int col);
    CellSpan selection() const;
    // The selected block: cells separated by Tabs, rows by line feeds.
    std::string Clip() const;

    // Sizes in twips.
    int32_t Width() const { return width_; }
    void setWidth(int32_t twips);
    int32_t ColWidth(int col) const;
    void setColWidth(int col, int32_t twips);
    int32_t RowHeight(int row) const;
    void setRowHeight(int row, int32_t twips);
    int32_t totalColWidth() const;
    int32_t totalRowHeight() const;

    // Alignment of a column's scrolling cells and of its fixed cells; fixed cells follow the
    // column's alignment until their own is set.
    int16_t ColAlignment(int col) const;
    void setColAlignment(int col, int16_t alignment);
    int16_t FixedAlignment(int col) const;
    void setFixedAlignment(int col, int16_t alignment);

    float FontSize() const { return fontSize_; }
    void setFontSize(float points);

    // Format of the current cell.
    float CellFontSize() const;
    void setCellFontSize(float points);
    OleColor CellBackColor() const;
    void setCellBackColor(OleColor color);
    OleColor CellForeColor() const;
    void setCellForeColor(OleColor color);
    int16_t CellAlignment() const;
    void setCellAlignment(int16_t alignment);
    // Format of any cell as stored (what a view draws).
    const CellFormat& cellFormat(int row, int col) const;
    // The alignment a cell is drawn with: its own, else its column's (fixed or not).
    int16_t effectiveAlignment(int row, int col) const;
    float effectiveFontSize(int row, int col) const;

    // Default colours of the grid (what a cell without its own colour shows).
    OleColor BackColor() const { return backColor_; }
    OleColor BackColorFixed() const { return backColorFixed_; }
    OleColor ForeColor() const { return foreColor_; }
    OleColor ForeColorFixed() const { return foreColorFixed_; }

    int16_t MergeCells() const { return mergeCells_; }
    void setMergeCells(int16_t mode); // Never or Free; anything else raises 380
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool canMerge);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool canMerge);
    // The merged block holding the cell: a function of the settings and the texts alone.
    // Non-empty equal texts merge along a row that may merge; a cell not merged in its row
    // merges with equal, likewise unmerged cells above and below in a column that may merge.
    CellSpan mergedSpan(int row, int col) const;

    void Refresh();

    void addListener(FlexGridListener* listener);
    void removeListener(FlexGridListener* listener);

    // FlexGridCells
    int rows() const override { return rows_; }
    int cols() const override { return cols_; }
    int fixedRows() const override { return fixedRows_; }
    int fixedCols() const override { return fixedCols_; }
    std::string cellText(int row, int col) const override { return TextMatrix(row, col); }
    void setCellText(int row, int col, const std::string& text) override { setTextMatrix(row, col, text); }
    std::string selectionText() const override { return Clip(); }

private:
    void checkRow(int row) const;
    void checkCol(int col) const;
    size_t index(int row, int col) const { return static_cast<size_t>(row) * cols_ + col; }
    CellFormat& currentFormat();
    void notifyChanged();
    // Tells each listener; one removed meanwhile is not told any more.
    template <class F>
    void tell(F&& f) {
        const auto listeners = listeners_;
        for (auto* l : listeners)
            if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(l);
    }
    CellSpan rowRun(int row, int col) const;

    std::string name_;
    int rows_, cols_, fixedRows_, fixedCols_;
    std::vector<std::string> text_;
    std::vector<CellFormat> format_;
    int row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
    int32_t width_ = 0;
    std::vector<int32_t> colWidth_, rowHeight_;
    std::vector<int16_t> colAlignment_;
    std::vector<std::optional<int16_t>> fixedAlignment_;
    float fontSize_ = 8.25f;
    OleColor backColor_ = 0x80000005u;      // window background
    OleColor backColorFixed_ = 0x8000000Fu; // button face
    OleColor foreColor_ = 0x80000008u;      // window text
    OleColor foreColorFixed_ = 0x80000012u; // button text
    int16_t mergeCells_ = merge::Never;
    std::vector<bool> mergeRow_, mergeCol_;
    std::vector<FlexGridListener*> listeners_;
};

} // namespace zam::audiogram
