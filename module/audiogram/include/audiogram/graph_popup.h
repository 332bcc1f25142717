#pragma once
#include "audiogram/data_grids.h"
#include "audiogram/entry_host.h"
#include "audiogram/pure_tone_average.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The items of the graphs' pop-up menu "Right Click On Graph": insert or delete a point at the
// ear's last graph press, delete the ear's current curve or all its curves.
namespace zam::audiogram {

// Captions of the curve-type boxes CrvLblR / CrvLblL, index = curve type.
inline constexpr std::array<const char*, 6> kCurveTypeCaptions = {"Air - HTL", "Air - UCL", "Bone - HTL",
                                                                  "Aided",     "Unaided",   "Other"};

enum class GraphPopupItem {
    InsertUnmasked,         // mnuInsertUnmasked
    InsertMasked,           // mnuInsertMasked
    InsertNoResponse,       // mnuInsertNoResponse
    InsertMaskedNoResponse, // mnuInsertMaskedNoResponse
    DeletePoint,            // mnuDeleteCurrentPoint
    DeleteCurve,            // mnuDeleteCurrentCurve
    DeleteAllCurves,        // mnuDeleteAllCurves
};

// An ear's last press on a graph: the level in dB HL and the frequency row 0 to 12
// (stimLevelR / stimRowR, stimLevelL / stimRowL).
struct GraphPress {
    int32_t level = 0;
    int16_t row = 0;
};

// The arguments of setPointStatus (ear, row, level, point status, masking level); a level of
// none removes the point. The curve is the ear's currentCurveType.
struct PointStatusCall {
    int32_t ear = 0;
    int16_t row = 0;
    std::optional<std::string> level;
    int32_t pointStatus = 0;
    int32_t maskingLevel = 0;
    bool operator==(const PointStatusCall&) const = default;
};

// The call of an insert or delete-point item for the ear of currentEar (0 right, any other
// value left) and that ear's last press. Masked points take 30 dB masking; no-response
// levels are "*" and the whole level.
PointStatusCall graphPopupPointCall(GraphPopupItem item, int32_t currentEar, const std::array<GraphPress, 2>& presses);

// What the items call above this library: the cell writer of the listening library and the
// deletions of the graphics library.
class GraphPopupHost {
public:
    virtual ~GraphPopupHost() = default;
    virtual void setPointStatus(const PointStatusCall& call) = 0;
    virtual void deleteCurrentRightEarCurve(const std::string& curveName) = 0;
    virtual void deleteCurrentLeftEarCurve(const std::string& curveName) = 0;
    virtual void Audio_DelAllLEFT() = 0;
};

// Runs an item for the ear of currentEar; presses index 0 is the right ear's, 1 the left's.
// Every item ends with the averages of the grids. A failure ends the item silently.
void runGraphPopupItem(GraphPopupItem item, int32_t currentEar, const std::array<GraphPress, 2>& presses,
                       AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host,
                       GraphPopupHost& popupHost);

} // namespace zam::audiogram
