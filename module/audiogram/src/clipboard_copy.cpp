/*
 * Puts audiogram data on the clipboard as text, with columns and rows a spreadsheet can take. One
 * path builds a titled text from a heading grid and its data grid; the other takes just the
 * selected block of the active grid. Both choose the grid by its datagrid number and empty the
 * clipboard before they write to it.
 */
#include "audiogram/clipboard_copy.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "ui/clipboard.h"

namespace zam::audiogram {

std::string audiogramText(const AudiogramDataGrids& grids, int16_t activeDataGrid) {
    const FlexGridModel* header = nullptr;
    const FlexGridModel* data = nullptr;
    std::string text;
    switch (activeDataGrid) {
    case datagrid::CrvGrid1:
        text = "LEFT Ear\n";
        header = &grids.CrvGridHdr1;
        data = &grids.CrvGrid1;
        break;
    case datagrid::CrvGrid2:
        text = "RIGHT Ear\n";
        header = &grids.CrvGridHdr2;
        data = &grids.CrvGrid2;
        break;
    case datagrid::Grid3:
        // The group line stands in for the heading's row 0, which is not copied.
        text = "Sound Field\n\t\tAided\t\tUnaided\t\t\tOther\n";
        header = &grids.GridHdr3;
        data = &grids.Grid3;
        break;
    // An unknown grid number gives an empty text, which leaves copyAudiogramAsText with an emptied
    // clipboard.
    default: return {};
    }
    text += host::getFlexGridSelectionText(*header, 1, 1);
    text += '\n';
    text += host::getFlexGridSelectionText(*data, 0, 0);
    text += '\n';
    return text;
}

void copyAudiogramAsText(const AudiogramDataGrids& grids, int16_t activeDataGrid) {
    try {
        const std::string text = audiogramText(grids, activeDataGrid);
        ui::clipboard().setText({});
        ui::clipboard().setText(text);
    } catch (...) {
        // A failed copy ends without a message; the second attempt has its own handler so that a
        // clipboard that cannot be opened does not raise out of here.
        try {
            ui::clipboard().setText({});
        } catch (...) {
        }
    }
}

void copySelectionToClipboard(const AudiogramDataGrids& grids, int16_t activeDataGrid) {
    try {
        const FlexGridModel* grid = nullptr;
        switch (activeDataGrid) {
        case datagrid::CrvGrid1: grid = &grids.CrvGrid1; break;
        case datagrid::CrvGrid2: grid = &grids.CrvGrid2; break;
        case datagrid::Grid3: grid = &grids.Grid3; break;
        // Returns before the clipboard is touched, so its earlier content stays.
        default: return;
        }
        host::BusyPointer busy;
        ui::clipboard().setText({});
        // Every row ends with a line feed, as in "Copy all".
        ui::clipboard().setText(grid->Clip() + "\n");
    } catch (...) {
        host::showErrorMessage("copySelectionToClipboard_ERR: ", false, 0);
    }
}

} // namespace zam::audiogram
