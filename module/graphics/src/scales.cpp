/*
 * Converts between graph positions, frequencies, levels and table indexes, and builds the
 * transforms from graph units to pixels. The frequency axis is logarithmic and spans the seven
 * octaves from 125 to 16000 Hz over a width W. Text versions of the functions parse their input
 * and use a fallback number when it is not numeric. Looking up a frequency from a position also
 * stores its index in the global frequencySelection, so that call has a side effect.
 */
#include "graphics/scales.h"

#include "host/helpers.h"
#include "runtime/numbers.h"

#include <cmath>
#include <cstdlib>

namespace zam::graphics {

FrequencySelection frequencySelection;

namespace {

// The catch covers text that passes the numeric test but still fails to convert.
double numberOr(std::string_view text, double otherwise) {
    if (!runtime::isNumeric(text)) return otherwise;
    try {
        return runtime::toDouble(text);
    } catch (...) {
        return otherwise;
    }
}

struct FrequencyBin {
    int quarters; // the bin's upper bound (exclusive) in quarter octaves
    int32_t frequency;
};
// Each bin runs up to the next bin's lower bound; the last one is open above.
constexpr FrequencyBin kBins[] = {{2, 125},   {6, 250},   {9, 500},   {11, 750},  {13, 1000},
                                  {15, 1500}, {17, 2000}, {19, 3000}, {21, 4000}, {23, 6000},
                                  {25, 8000}, {27, 12000}};

// Upper bounds (exclusive) of the frequency index bins 1..12; index 13 above.
constexpr double kIndexBounds[] = {187.5, 375, 625, 875, 1250, 1750, 2500, 3500, 5000, 7000, 10000, 14000};
// Columns 11..13 of the maximum-output table; 14 above.
constexpr double kColumnBounds[] = {12000, 14000, 18000};

} // namespace

// Scales the logarithm of the frequency to 0..W. For W = 280, 1000 Hz lies three of seven octaves
// along, at 120. Frequencies under 125 have no position. The logarithms and the factor are
// narrowed to float, which can affect the final rounding.
std::optional<int16_t> getXFromFrequency(int16_t W, int16_t frequency) {
    if (frequency < 125) return std::nullopt;
    const float l125 = static_cast<float>(host::Log10(125));
    const float l16000 = static_cast<float>(host::Log10(16000));
    const float k = static_cast<float>(W / (l16000 - l125));
    return runtime::toInteger((host::Log10(frequency) - l125) * static_cast<double>(k));
}

int32_t getFrequencyFromX(double x, int16_t W) {
    try {
        x = std::fabs(x);
        // Seven octaves hold 28 quarters, so u is the width of a quarter octave rounded to a whole
        // unit. With W = 280 it is 10; an x of 120 is not below 11 * 10 but is below 13 * 10,
        // which gives 1000 Hz.
        const int32_t u = runtime::toInteger(W / 28.0);
        for (const auto& bin : kBins) {
            if (x < static_cast<double>(runtime::checkedInteger(int64_t{bin.quarters} * u))) {
                // The index counts from 1, by the bin's place in the table; 13 is kept for
                // positions beyond the last bin.
                frequencySelection.selectedFrequencyIndex = static_cast<uint8_t>(&bin - kBins + 1);
                return bin.frequency;
            }
        }
        frequencySelection.selectedFrequencyIndex = 13;
        return 16000;
    } catch (...) {
        // An error in the conversions, such as an overflow, ends here with 1 as the result and the
        // selected index left as it was.
        return 1;
    }
}

int32_t getFrequencyFromX(std::string_view x, int16_t W) { return getFrequencyFromX(numberOr(x, 0), W); }

// Changes the caller's variable as well as returning the value. The sign is dropped first, so -500
// becomes 500 and not 125.
double clampFrequency(double& frequency) {
    double f = std::fabs(frequency);
    if (f <= 125) f = 125;
    if (f >= 16000) f = 16000;
    frequency = f;
    return f;
}

double clampFrequency(std::string& frequency) {
    // Text that is not a number counts as 0 and is therefore rewritten as the lower limit, 125.
    double f = numberOr(frequency, 0);
    clampFrequency(f);
    frequency = runtime::toText(f);
    return f;
}

// Bounds are exclusive: 1000 is below 1250, the fifth bound, and gets index 5, while 14000 already
// gets 13.
int16_t getAudiogramFrequencyIndex(double frequency) {
    const double f = std::fabs(frequency);
    int16_t index = 1;
    for (const double bound : kIndexBounds) {
        if (f < bound) return index;
        ++index;
    }
    return 13;
}

int16_t getAudiogramFrequencyIndex(std::string_view frequency) {
    return getAudiogramFrequencyIndex(numberOr(frequency, 0));
}

int16_t getResponseTableIndex(double frequency) {
    const double f = std::fabs(frequency);
    // Below 7000 both tables share their columns 1 to 10. Above that they part: 10000 is column 11
    // here but index 12 in the audiogram.
    if (f < 7000) return getAudiogramFrequencyIndex(f);
    int16_t column = 11;
    for (const double bound : kColumnBounds) {
        if (f < bound) return column;
        ++column;
    }
    return 14;
}

int16_t getResponseTableIndex(std::string_view frequency) { return getResponseTableIndex(numberOr(frequency, 1)); }

// Numbers the 5 dB steps from -10 dB as 0 up to 120 dB as 26, and holds levels outside at the
// ends. For 12.5 dB, 2.5 rounds to 3 and the result is 5.
int16_t levelToStepIndex(float level) {
    const double fives = static_cast<double>(level) / 5.0;
    const double nearest = std::copysign(std::floor(std::fabs(fives) + 0.5), fives); // halves away from 0 dB
    const double step = nearest + 2;
    if (!(step > 0)) return 0; // also NaN
    if (step > 26) return 26;
    return static_cast<int16_t>(step);
}

// Rounds to a whole dB first and to a multiple of 5 after that. The order matters: 12.5 becomes 12
// and then 10, whereas rounding once would give 15.
int16_t snapLevel(double y) {
    const double n = runtime::roundHalfEven(y);
    return runtime::toInteger(5.0 * std::round(n / 5.0));
}

void getCurvePointValue(audiogram::AudiogramDataGrids& grids, int32_t ear, int16_t curveType, int16_t row,
                        int16_t& step, std::string& text) {
    // An unknown ear or curve type leaves both step and text as the caller had them.
    if ((ear != audiogram::kRightEar && ear != audiogram::kLeftEar) || curveType < 0 ||
        curveType >= audiogram::curve::Count)
        return;
    const audiogram::CurveCell cell = grids.cellOf(curveType, static_cast<int16_t>(ear));
    // The row is counted from below the fixed heading rows and held within the grid, so a row too
    // large reads the last one.
    int r = cell.grid->FixedRows() + row;
    if (r >= cell.grid->Rows()) r = cell.grid->Rows() - 1;
    if (r < 0) r = 0;
    double level = 0;
    bool noResponse = false;
    if (audiogram::parseLevelCell(cell.grid->TextMatrix(r, cell.col), level, noResponse)) {
        std::string cellText = cell.grid->TextMatrix(r, cell.col);
        // A no-response cell carries one leading mark character, which is dropped from the text.
        text = noResponse ? cellText.substr(1) : cellText;
        step = levelToStepIndex(static_cast<float>(level));
    } else {
        // Only the text is cleared here; step keeps its earlier value, so an empty text is the
        // sign that there is no level.
        text.clear();
    }
}

int16_t graphScaleWidth(int32_t widthTwips) { return runtime::toInteger(widthTwips / kTwipsPerXUnit); }

// Rounds down also left of zero: -0.5 goes to pixel -1, where a plain cast would give 0.
int GraphTransform::ipx(double x) const { return static_cast<int>(std::floor(px(x))); }
int GraphTransform::ipy(double y) const { return static_cast<int>(std::floor(py(y))); }

GraphTransform audiogramTransform(int widthPx, int heightPx, int16_t W) {
    return {0, 0, double(widthPx), double(heightPx), 0, kGraphScaleTop, double(W), kGraphScaleHeight};
}

GraphTransform targetTransform(int widthPx, int heightPx, int16_t W) {
    // The negative height turns the axis round: levels fall from 120 at the top towards the
    // bottom.
    return {0, 0, double(widthPx), double(heightPx), 0, 120, double(W), -kGraphScaleHeight};
}

GraphTransform speechTransform(int widthPx, int heightPx) {
    return {0, 0, double(widthPx), double(heightPx), 0, 0, kSpeechScaleWidth, kSpeechScaleHeight};
}

} // namespace zam::graphics
