#pragma once
#include "audiogram/data_grid_numbers.h"
#include "audiogram/data_grids.h"

#include <cstdint>
#include <string>

// The Edit menu's copies of the data grid last pressed (activeDataGrid: 1 CrvGrid1, 2 CrvGrid2,
// 3 Grid3, anything else none) as plain text: lines end with a line feed, cells are separated
// by tabs.
namespace zam::audiogram {

// The "Copy all" text: a title line, the heading grid's column names from row 1, column 1, an
// empty line, the data grid from row 0, column 0, and a closing line feed. Empty for no grid.
std::string audiogramText(const AudiogramDataGrids& grids, int16_t activeDataGrid);

// Edit > Copy all: the clipboard gets the text above (empty when no grid was pressed); a
// failure leaves the clipboard empty and says nothing.
void copyAudiogramAsText(const AudiogramDataGrids& grids, int16_t activeDataGrid);

// Edit > Copy selection: the selected block of the grid, without a title; no grid does
// nothing. Reports "copySelectionToClipboard_ERR: ".
void copySelectionToClipboard(const AudiogramDataGrids& grids, int16_t activeDataGrid);

} // namespace zam::audiogram
