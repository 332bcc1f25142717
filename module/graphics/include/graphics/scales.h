#pragma once
#include "audiogram/data_grids.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The coordinate systems and index scales on which every audiogram picture, mouse handler and
// listening loop agrees. Pure functions; only getFrequencyFromX leaves a value behind.
namespace zam::graphics {

// The 1-based index (1 to 13) of the frequency last chosen on a graph or by a tone routine;
// 0 before any choice.
struct FrequencySelection {
    uint8_t selectedFrequencyIndex = 0;
};
extern FrequencySelection frequencySelection;

// x of a frequency's line on a graph of scale width W; none below 125 Hz. No upper limit.
std::optional<int16_t> getXFromFrequency(int16_t W, int16_t frequency);
// getXFromFrequency as a number (0 for none).
inline double xOfFrequency(int16_t W, int16_t frequency) {
    const auto x = getXFromFrequency(W, frequency);
    return x ? *x : 0.0;
}

// The audiogram frequency of a position (bins of a quarter octave, each running up to the next
// bin's lower bound); writes its index to frequencySelection. A text that is not numeric
// counts as 0; 1 on an internal failure.
int32_t getFrequencyFromX(double x, int16_t W);
int32_t getFrequencyFromX(std::string_view x, int16_t W);

// The frequency limited to 125 .. 16000 (absolute value; text that is not numeric is 0),
// written back into the caller's variable.
double clampFrequency(double& frequency);
double clampFrequency(std::string& frequency);

// 1-based frequency index 1..13 of any frequency (bins up to the next bin's lower bound).
int16_t getAudiogramFrequencyIndex(double frequency);
int16_t getAudiogramFrequencyIndex(std::string_view frequency);
// Maximum-output column 1..14 of any frequency; a text that is not numeric gives 1.
int16_t getResponseTableIndex(double frequency);
int16_t getResponseTableIndex(std::string_view frequency);

// The 5-dB step 0..26 of a level: its nearest step, halves away from 0 dB, limited to the
// range (-10 dB is step 0, 120 dB step 26).
int16_t levelToStepIndex(float level);

// The one level snap of a press, the readout and the level lists: Y to a whole number
// (halves to even), then to the nearest multiple of 5.
int16_t snapLevel(double y);

// Reads one curve point: the cell's text without a leading "*" and its level step. A cell
// that holds no number leaves `text` empty and `step` as it was; an ear or curve type that
// names no grid touches neither.
void getCurvePointValue(audiogram::AudiogramDataGrids& grids, int32_t ear, int16_t curveType, int16_t row,
                        int16_t& step, std::string& text);

// Scale sizes of the graphs in twips and their user units.
inline constexpr int32_t kGraphTwips = 3804;
inline constexpr double kTwipsPerXUnit = 1.198077;
inline constexpr double kGraphScaleTop = -20;
inline constexpr double kGraphScaleHeight = 140; // -20 at the top edge, 120 at the bottom
inline constexpr int32_t kSpeechWidthTwips = 8400;
inline constexpr int32_t kSpeechHeightTwips = 3500;
inline constexpr double kSpeechScaleWidth = 240;
inline constexpr double kSpeechScaleHeight = 100;

// The scale width W of a graph `widthTwips` wide (3175 at the design size).
int16_t graphScaleWidth(int32_t widthTwips = kGraphTwips);

// A picture's user coordinate system over its pixels: (scaleLeft, scaleTop) at the top-left
// pixel corner, scaleWidth and scaleHeight across the whole picture (a negative height runs
// upwards). The same transform places the drawing on a widget, an image or paper.
struct GraphTransform {
    double left = 0, top = 0, width = 1, height = 1; // the pixel (device) rectangle
    double scaleLeft = 0, scaleTop = 0, scaleWidth = 1, scaleHeight = 1;

    double px(double x) const { return left + (x - scaleLeft) * width / scaleWidth; }
    double py(double y) const { return top + (y - scaleTop) * height / scaleHeight; }
    // Device pixel of a user point: the pixel whose area holds it.
    int ipx(double x) const;
    int ipy(double y) const;
    double userX(double pixelX) const { return scaleLeft + (pixelX - left) * scaleWidth / width; }
    double userY(double pixelY) const { return scaleTop + (pixelY - top) * scaleHeight / height; }
    // A length along x in pixels (ring radii).
    double pxLength(double dx) const { return dx * width / scaleWidth; }
};

// The audiogram transform of a picture of the given pixel size: x 0..W, y -20..120.
GraphTransform audiogramTransform(int widthPx, int heightPx, int16_t W);
// The target graph's: 120 at the top edge, decreasing downwards.
GraphTransform targetTransform(int widthPx, int heightPx, int16_t W);
// The speech graph's: x 0..240, y 0..100.
GraphTransform speechTransform(int widthPx, int heightPx);

} // namespace zam::graphics
