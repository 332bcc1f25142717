#pragma once
#include "audiogram/data_grids.h"
#include "audiogram/entry_host.h"
#include "audiogram/pure_tone_average.h"

#include <cstdint>
#include <string>

// Storing a measured point from the TAX panel and the main graphs, the MQ7 tab and the VORP
// tab. The frequency index is 1-based (1 to 13); the level is the caller's text, with a
// leading "*" for no response. None of them sets the modified flag: their callers do.
namespace zam::audiogram {

// The input-source codes of the TAX panel that carry masking noise.
bool isMaskingInput(int32_t inputSource);

// The curve type a VORP output destination stores into (1 Phone, 2 Bone, 3 Speaker, 4 the
// other channel, 5 Insert, 6 Line; anything else Air - HTL).
int16_t curveTypeOfVorpOutput(int32_t destination);

class PointStores {
public:
    PointStores(AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host)
        : grids_(grids), averages_(averages), host_(host) {}

    // Into the ear's currentCurveType, with the masking level of the opposite channel for the
    // thresholds; a test channel carrying masking noise stores nothing (neither threshold nor
    // masking level). Always recomputes the averages and redraws the ear's main graph.
    void storeMeasuredPoint(int16_t frequencyIndex, const std::string& level, int32_t ear);
    // Only Air - HTL and Air - UCL, only numeric levels; redraws the MQ7 graph of the ear.
    void storeMeasuredPointMQ7(int16_t frequencyIndex, const std::string& level, int32_t ear);
    // Into the curve of the ear's VORP output destination, only numeric levels; redraws the
    // VORP graph of the ear.
    void storeMeasuredPointVORP(int16_t frequencyIndex, const std::string& level, int32_t ear);

private:
    AudiogramDataGrids& grids_;
    PureToneAverages& averages_;
    EntryHost& host_;
};

} // namespace zam::audiogram
