#pragma once
#include "audiogram/change_signal.h"
#include "audiogram/data_grids.h"
#include "host/settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zam::audiogram {

// The two boxes PtAvg2Text of the curve data view: index 0 the right ear's average, 1 the
// left ear's; an empty text means no average. The session record reads and writes them.
struct PureToneAverages {
    std::array<std::string, 2> PtAvg2Text;
    ChangeSignal changed;

    void setText(int ear, std::string text);
};

// The grid row that flag i of ptAvgFrequencies stands for: flags 0 to 10 are rows 0 to 10
// (125 to 8000 Hz), flag 11 is 16000 Hz (row 12), as the options window labels it.
int ptAvgFlagRow(int flag);

// One ear's pure-tone average of the curve ptAvgFrequencyCurve over the rows whose "Both"
// flag is set. Each counted cell is rounded to a whole number (halves to even) before the
// mean, which is rounded the same way. No average (no cell counts, a curve outside 0 to 5,
// or an error, which is reported as "calcPTAvg_ERR: ") gives none.
std::optional<int16_t> calcPTAvg(const AudiogramDataGrids& grids, const host::AudiometricSettings& settings,
                                 int32_t ear);

// Writes both ears' averages (right first) from the settings in effect.
void showPTAverage(const AudiogramDataGrids& grids, PureToneAverages& averages);
void showPTAverage(const AudiogramDataGrids& grids, PureToneAverages& averages,
                   const host::AudiometricSettings& settings);

} // namespace zam::audiogram
