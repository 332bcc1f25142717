#pragma once
#include "audiogram/data_grids.h"

#include <cstdint>

namespace zam::realear {

// Sends the target column of an ear's grid (0 right, 1 left) to the analyzer as a real-ear
// target: finds and identifies it, brings it to screen 6 with the ear selected, names the rule
// recorded for the ear and sends the 25-word (MQ3, MQ4) or 89-word target data (command 9),
// saying how that went. Reports "SendTargetsError: "; every exit restores the pointer.
void SendTargets(const audiogram::AudiogramDataGrids& grids, int32_t ear);

} // namespace zam::realear
