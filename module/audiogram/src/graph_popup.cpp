/*
 * Carries out the items of the graph's pop-up menu for the current ear. Insert and delete-point
 * items become a point status call, built from the place where that ear's graph was last pressed;
 * the curve items go to the delete routines instead. The averages are shown again after each item
 * that did not fail.
 */
#include "audiogram/graph_popup.h"

#include "audiogram/curve_copy.h"
#include "runtime/numbers.h"

namespace zam::audiogram {

PointStatusCall graphPopupPointCall(GraphPopupItem item, int32_t currentEar, const std::array<GraphPress, 2>& presses) {
    PointStatusCall call;
    // Any value other than the right ear counts as left, which also keeps the index into presses
    // to one of the two ears.
    call.ear = currentEar == kRightEar ? kRightEar : kLeftEar;
    const GraphPress& press = presses[static_cast<size_t>(call.ear)];
    call.row = press.row;
    const std::string level = runtime::toText(press.level);
    switch (item) {
    case GraphPopupItem::InsertUnmasked: call.level = level; break;
    case GraphPopupItem::InsertMasked:
        call.level = level;
        call.pointStatus = 1;
        call.maskingLevel = 30;
        break;
    // The leading star is the mark parseLevelCell reads as no response, so a press at 45 is passed
    // as "*45".
    case GraphPopupItem::InsertNoResponse: call.level = "*" + level; break;
    case GraphPopupItem::InsertMaskedNoResponse:
        call.level = "*" + level;
        call.pointStatus = 1;
        call.maskingLevel = 30;
        break;
    default: break; // Delete Point: no level
    }
    return call;
}

void runGraphPopupItem(GraphPopupItem item, int32_t currentEar, const std::array<GraphPress, 2>& presses,
                       AudiogramDataGrids& grids, PureToneAverages& averages, EntryHost& host,
                       GraphPopupHost& popupHost) {
    try {
        const bool right = currentEar == kRightEar;
        switch (item) {
        case GraphPopupItem::DeleteCurve: {
            const int16_t t = grids.currentCurveType[right ? kRightEar : kLeftEar];
            // The type is checked before it indexes the captions; one outside the range gives an
            // empty name.
            const std::string name = t >= 0 && t < curve::Count ? kCurveTypeCaptions[static_cast<size_t>(t)] : "";
            if (right)
                popupHost.deleteCurrentRightEarCurve(name);
            else
                popupHost.deleteCurrentLeftEarCurve(name);
            break;
        }
        case GraphPopupItem::DeleteAllCurves:
            if (right)
                Audio_DelAllRIGHT(grids, averages, host);
            else
                popupHost.Audio_DelAllLEFT();
            break;
        // Point items, Delete Point included, change one point and then need the curves redrawn
        // here.
        default:
            popupHost.setPointStatus(graphPopupPointCall(item, currentEar, presses));
            host.displayAudioSessionCurves();
            break;
        }
        showPTAverage(grids, averages);
    } catch (...) {
        // The pop-up items end silently on an error.
    }
}

} // namespace zam::audiogram
