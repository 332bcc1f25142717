/*
 * Puts a measured level into the grid cell of an ear's curve, then recomputes the averages and has
 * the host redraw its graphs. The plain and MQ7 stores take the curve from currentCurveType, while
 * the VORP store derives it from the host's output destination. The plain store also keeps the
 * masking column up to date and lets exceptions out. The other two write numeric levels only, hold
 * control events suppressed and swallow exceptions.
 */
#include "audiogram/point_store.h"

#include "host/module_flags.h"
#include "runtime/numbers.h"

namespace zam::audiogram {

namespace {

int32_t oppositeChannel(int32_t ear) { return ear == kRightEar ? kLeftEar : kRightEar; }

} // namespace

bool isMaskingInput(int32_t inputSource) { return inputSource >= 5 && inputSource <= 7; }

int16_t curveTypeOfVorpOutput(int32_t destination) {
    switch (destination) {
    case 2: return curve::BoneHTL;
    case 3: return curve::Unaided;
    case 5: return curve::Aided;
    case 6: return curve::Other;
    default: return curve::AirHTL; // 1 Phone, 4 the other channel, and any other code
    }
}

void PointStores::storeMeasuredPoint(int16_t frequencyIndex, const std::string& level, int32_t ear) {
    const int16_t t = grids_.currentCurveType.at(static_cast<size_t>(ear == kRightEar ? kRightEar : kLeftEar));
    const CurveCell cell = grids_.cellOf(t, static_cast<int16_t>(ear));
    const int row = grids_.rowOfFrequencyIndex(frequencyIndex);

    // A channel carrying masking noise is no test channel: then no cell changes, so that a
    // threshold already in the row keeps its own masking level.
    const bool testChannelMasks = isMaskingInput(host_.inputSource(ear));
    if (!testChannelMasks) {
        // A negative maskingCol marks a curve without a masking column.
        if (cell.maskingCol >= 0) {
            const int32_t masker = oppositeChannel(ear);
            std::string masking;
            // The text stays empty unless the other channel is both switched on and fed by masking
            // noise, so an unmasked measurement clears the masking level of an earlier one.
            if (host_.stimReverseOn(masker) && isMaskingInput(host_.inputSource(masker)))
                masking = runtime::toText(host_.getAmplitudeFromList(masker));
            cell.grid->setTextMatrix(row, cell.maskingCol, masking);
        }
    }
    host_.setCurveTypeBox(ear, t, true);
    if (t == curve::AirHTL || t == curve::AirUCL) host_.setCurveTypeBoxMQ7(ear, t, true);
    if (!testChannelMasks) {
        cell.grid->setTextMatrix(row, cell.col, level);
        cell.grid->Refresh();
    }
    // The averages are read back from the grid cells, so this has to come after the write.
    showPTAverage(grids_, averages_);
    host_.drawAudiometerGraphs(ear);
}

void PointStores::storeMeasuredPointMQ7(int16_t frequencyIndex, const std::string& level, int32_t ear) {
    host::SuppressControlEvents suppress;
    try {
        const int16_t t = grids_.currentCurveType.at(static_cast<size_t>(ear == kRightEar ? kRightEar : kLeftEar));
        // Other curve types end here with nothing stored, averaged or drawn.
        if (t != curve::AirHTL && t != curve::AirUCL) return;
        FlexGridModel& grid = grids_.earGrid(static_cast<int16_t>(ear));
        const int col = t == curve::AirHTL ? earcol::AcHtl : earcol::AcUcl;
        host_.setCurveTypeBoxMQ7(ear, t, true);
        // A level that is no number leaves the cell as it was, yet the averages and graphs are
        // still renewed.
        if (runtime::isNumeric(level)) {
            grid.setTextMatrix(grids_.rowOfFrequencyIndex(frequencyIndex), col, level);
            grid.Refresh();
        }
        showPTAverage(grids_, averages_);
        host_.drawAudiometerGraphsMQ7(ear);
    } catch (...) {
        // The MQ7 store fails silently; suppressControlEvents goes back as found.
    }
}

void PointStores::storeMeasuredPointVORP(int16_t frequencyIndex, const std::string& level, int32_t ear) {
    host::SuppressControlEvents suppress;
    try {
        // The destination is asked for at each store; currentCurveType is neither read nor
        // changed.
        const int16_t t = curveTypeOfVorpOutput(host_.vorpOutputDestination(ear));
        const CurveCell cell = grids_.cellOf(t, static_cast<int16_t>(ear));
        if (runtime::isNumeric(level)) {
            cell.grid->setTextMatrix(grids_.rowOfFrequencyIndex(frequencyIndex), cell.col, level);
            cell.grid->Refresh();
        }
        showPTAverage(grids_, averages_);
        host_.drawAudiometerGraphsVORP(ear);
    } catch (...) {
        // The VORP store fails silently; suppressControlEvents goes back as found.
    }
}

} // namespace zam::audiogram
