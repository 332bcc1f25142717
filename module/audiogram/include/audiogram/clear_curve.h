#pragma once
#include "audiogram/data_grids.h"

#include <cstdint>

namespace zam::audiogram {

// Empties one curve of one ear in every row below the fixed rows: the curve's column and, for
// the air and bone thresholds, the masking column beside it. The target and the binaural
// sound-field columns are never touched. Any other ear or curve type does nothing; a cell
// that cannot be written is skipped and the rest is still emptied. No redraw, no modified flag.
void clearCurve(AudiogramDataGrids& grids, int16_t curveType, int32_t ear);

} // namespace zam::audiogram
