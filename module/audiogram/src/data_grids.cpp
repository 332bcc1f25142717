/*
 * Builds the three data grids and their heading grids, lays out their widths and captions, and
 * maps a curve type and ear to the column that holds its levels. Audio_PrepareGrids does the ear
 * grids first, then the sound-field pair. A heading and its data grid have the same column count
 * and go through the same width rule, which keeps their columns in line. Clearing and copying
 * curves find their columns through cellOf, so the column order set here and the captions must
 * agree with it.
 */
#include "audiogram/data_grids.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/pictures.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

namespace zam::audiogram {

namespace {

int32_t roundTwips(double value) { return static_cast<int32_t>(runtime::roundHalfEven(value)); }

// Column widths that fill the grid's width: the fixed columns a little wider than the rest.
void layoutColumns(FlexGridModel& g) {
    // n leaves out one column, which suits grids with a single fixed column: for 7 columns and a
    // width of 7000, n is 6, w1 is 1167 and w2 is 5833 / 6, rounded to 972, which makes 6999 in
    // all.
    const int n = g.Cols() - 1;
    const int32_t w1 = roundTwips(static_cast<double>(g.Width()) / n);
    const int32_t w2 = roundTwips(static_cast<double>(g.Width() - w1) / n);
    for (int c = 0; c < g.Cols(); ++c) {
        if (c < g.FixedCols()) {
            g.setFixedAlignment(c, align::CenterCenter);
            g.setColWidth(c, w1);
        } else {
            g.setColAlignment(c, align::CenterCenter);
            g.setColWidth(c, w2);
        }
    }
}

// Labels 13 rows from the first row that is not fixed. The data grids have 14 rows and none fixed,
// so row 13 gets no frequency, and typed entry refuses a row whose column 0 is empty.
void writeFrequencies(FlexGridModel& g) {
    for (int i = 0; i <= 12; ++i)
        g.setTextMatrix(g.FixedRows() + i, 0, std::to_string(host::audiometricFrequencies[i]));
}

// A header caption with the design font size, colours and alignment.
void headerCaption(FlexGridModel& g, int row, int col, const char* text, int16_t alignment) {
    // The cell setters below act on the current cell, so it has to be moved first.
    g.setCurrentCell(row, col);
    g.setCellFontSize(10);
    g.setCellBackColor(kWhite);
    g.setCellForeColor(kDesktopColor);
    g.setCellAlignment(alignment);
    g.setText(text);
}

} // namespace

AudiogramDataGrids::AudiogramDataGrids()
    : CrvGrid1("CrvGrid1", 14, 7, 0, 1),
      CrvGrid2("CrvGrid2", 14, 7, 0, 1),
      Grid3("Grid3", 14, 10, 0, 1),
      CrvGridHdr1("CrvGridHdr1", 3, 7, 2, 1),
      CrvGridHdr2("CrvGridHdr2", 3, 7, 2, 1),
      GridHdr3("GridHdr3", 3, 10, 2, 1) {
    for (auto* g : {&CrvGrid1, &CrvGrid2, &CrvGridHdr1, &CrvGridHdr2}) g->setWidth(kEarGridDesignWidth);
    for (auto* g : {&Grid3, &GridHdr3}) g->setWidth(kSoundFieldGridDesignWidth);
    // The header grids' third row carries nothing and is not shown.
    for (auto* g : {&CrvGridHdr1, &CrvGridHdr2, &GridHdr3}) g->setRowHeight(2, 0);
}

FlexGridModel& AudiogramDataGrids::earGrid(int16_t ear) {
    if (ear == kRightEar) return CrvGrid2;
    if (ear == kLeftEar) return CrvGrid1;
    runtime::raise(runtime::err::InvalidProcedureCall);
}

// A maskingCol of -1 means that the curve has no masking column. Grid3 has three groups of three
// columns (right, left, binaural), so Unaided for the left ear is 4 + 1 = column 5; no curve type
// leads to a binaural column.
CurveCell AudiogramDataGrids::cellOf(int16_t curveType, int16_t ear) {
    if (ear != kRightEar && ear != kLeftEar) runtime::raise(runtime::err::InvalidProcedureCall);
    const int side = ear == kRightEar ? 0 : 1;
    switch (curveType) {
    case curve::AirHTL: return {&earGrid(ear), earcol::AcHtl, earcol::AcMasking};
    case curve::AirUCL: return {&earGrid(ear), earcol::AcUcl, -1};
    case curve::BoneHTL: return {&earGrid(ear), earcol::BcHtl, earcol::BcMasking};
    case curve::Aided: return {&Grid3, 1 + side, -1};
    case curve::Unaided: return {&Grid3, 4 + side, -1};
    case curve::Other: return {&Grid3, 7 + side, -1};
    default: runtime::raise(runtime::err::InvalidProcedureCall);
    }
}

// n counts from 1: here 1 gives row 0 and 13 gives row 12, the last one with a frequency.
int AudiogramDataGrids::rowOfFrequencyIndex(int n) const {
    if (n < 1 || n > 13) runtime::raise(runtime::err::SubscriptOutOfRange);
    return CrvGrid1.FixedRows() + n - 1;
}

void AudiogramDataGrids::Audio_PrepareGrids() {
    try {
        host::PushBusyPointer();
        prepareCurveGrids();
        prepareSoundFieldGrid();
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("Audio_PrepareGrids_Error: ", false, 0);
    }
}

void AudiogramDataGrids::prepareCurveGrids() {
    try {
        prepareCurvePair(CrvGridHdr1, CrvGrid1);
        prepareCurvePair(CrvGridHdr2, CrvGrid2);
    } catch (...) {
        // Silent by design: the sound-field grids are still laid out.
        host::ResetPointer();
    }
}

void AudiogramDataGrids::prepareCurvePair(FlexGridModel& hdr, FlexGridModel& data) {
    layoutColumns(hdr);
    hdr.setMergeCells(merge::Free);
    // Equal neighbours in row 0 show as one cell, so AC spans columns 1 to 3 and BC columns 4 and
    // 5.
    hdr.setMergeRow(0, true);
    for (int c = 1; c <= 3; ++c) headerCaption(hdr, 0, c, "AC", align::CenterCenter);
    for (int c = 4; c <= 5; ++c) headerCaption(hdr, 0, c, "BC", align::CenterCenter);
    headerCaption(hdr, 0, 6, "Target", align::General);
    // Only column 0 merges downwards, so its two equal captions form one cell while the two Target
    // captions in column 6 stay apart.
    hdr.setMergeCol(0, true);
    for (int r = 0; r <= 1; ++r) {
        hdr.setCurrentCell(r, 0);
        hdr.setCellFontSize(10);
        hdr.setText("Freq. (Hz)");
    }
    struct Caption { int col; const char* text; float size; };
    // Size 0: the grid's own font size.
    for (const Caption& c : {Caption{1, "HTL", 9}, Caption{2, "M.Level", 9}, Caption{3, "UCL", 0},
                             Caption{4, "HTL", 0}, Caption{5, "M.Level", 9}, Caption{6, "Target", 9}}) {
        hdr.setCurrentCell(1, c.col);
        if (c.size > 0) hdr.setCellFontSize(c.size);
        hdr.setText(c.text);
    }
    hdr.Refresh();

    layoutColumns(data);
    writeFrequencies(data);
    data.Refresh();
}

void AudiogramDataGrids::prepareSoundFieldGrid() {
    auto layout = [](FlexGridModel& g) {
        const int32_t w = roundTwips(static_cast<double>(g.Width() - kSoundFieldFrequencyColWidth) / (g.Cols() - 1));
        g.setColWidth(0, kSoundFieldFrequencyColWidth);
        g.setColAlignment(0, align::CenterCenter);
        g.setFixedAlignment(0, align::CenterCenter);
        for (int c = 1; c < g.Cols(); ++c) {
            g.setColAlignment(c, align::CenterCenter);
            g.setFixedAlignment(c, align::CenterCenter);
            g.setColWidth(c, w);
        }
    };

    host::clearFlexGrid(GridHdr3);
    layout(GridHdr3);
    GridHdr3.setMergeCells(merge::Free);
    GridHdr3.setMergeRow(0, true);
    for (int c = 1; c < GridHdr3.Cols(); ++c) {
        GridHdr3.setCurrentCell(0, c);
        GridHdr3.setCellFontSize(10);
        GridHdr3.setCellBackColor(kWhite);
        GridHdr3.setCellForeColor(kDesktopColor);
        GridHdr3.setText(c <= 3 ? "Aided" : c <= 6 ? "Unaided" : "Other");
    }
    GridHdr3.setRowHeight(0, GridHdr3.RowHeight(0) * 2);
    static const char* const sides[] = {"Right", "Left", "Binaural"};
    // Follows the side order that cellOf uses: column 5 gives (5 - 1) % 3 = 1, Left.
    for (int c = 1; c <= 9; ++c) GridHdr3.setTextMatrix(1, c, sides[(c - 1) % 3]);
    GridHdr3.setMergeCol(0, true);
    GridHdr3.setTextMatrix(0, 0, "Frequency");
    GridHdr3.setTextMatrix(1, 0, "Frequency");
    GridHdr3.Refresh();

    host::clearFlexGrid(Grid3);
    layout(Grid3);
    writeFrequencies(Grid3);
    Grid3.Refresh();
}

bool parseLevelCell(const std::string& text, double& level, bool& noResponse) {
    std::string_view rest = text;
    // The star is reported even when the result is false, as for a lone "*", and level then keeps
    // its old value. "*45" gives true, 45 and noResponse.
    noResponse = !rest.empty() && rest.front() == '*';
    if (noResponse) rest.remove_prefix(1);
    if (rest.empty() || !runtime::isNumeric(rest)) return false;
    level = runtime::val(rest);
    return true;
}

} // namespace zam::audiogram
