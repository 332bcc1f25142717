#pragma once
#include "audiogram/data_grids.h"
#include "audiogram/entry_host.h"
#include "audiogram/pure_tone_average.h"

// Whole-ear operations after a confirmation: deleting every right-ear curve and copying one
// ear's data onto the other. Each ends with the averages and a redraw of all graphs.
namespace zam::audiogram {

// "Do you want to delete all the right ear audiometric curves?": on Yes clears curve types 0
// to 5 of the right ear. Reports "Audio_DelAllRIGHT_Error: ".
void Audio_DelAllRIGHT(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host);

// On Yes the destination ear's grid, its sound-field columns and its curve-type boxes take
// the source ear's; the binaural columns stay. The cells are written by address, so the
// current cells stay. Sets the modified flag after Yes. Report "copyLtoR_ERROR: " /
// "copyRtoL_ERROR: " with the error number.
void copyLtoR(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host);
void copyRtoL(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host);

} // namespace zam::audiogram
