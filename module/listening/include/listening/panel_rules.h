#pragma once
#include <cstdint>
#include <optional>

// The TAX and MQ7 panels' rules that need no window: the key table, the rulers' arithmetic and
// the panel routing of a curve type. Positions are twips.
namespace zam::listening {

// Key codes as the window's key filter hands them on: letters by their upper-case code, the
// arrows 37 to 40, the keypad digits 96 to 105, keypad + 107 and - 109, Space 32, F1 112.
namespace key {
inline constexpr int32_t Space = 32, Left = 37, Up = 38, Right = 39, Down = 40, L = 76, R = 82;
inline constexpr int32_t Pad2 = 98, Pad4 = 100, Pad6 = 102, Pad8 = 104, PadPlus = 107, PadMinus = 109, F1 = 112;
} // namespace key

enum class PanelKind { None, TAX, MQ7 };

enum class PanelKeyAction {
    None,
    Help,           // the tab's help
    RightEar,       // current ear right
    LeftEar,        // current ear left
    NextFrequency,  // the current ear's frequency list one item on
    PreviousFrequency,
    NextLevel,      // the current ear's level list one item on (a higher level)
    PreviousLevel,
    Stimulus,       // key-down: the current ear's tone on; key-up: the tone that key-down started off
};

struct PanelKeyDecision {
    PanelKind panel = PanelKind::None; // tab 0 TAX, tab 5 MQ7; no panel leaves the key alone
    bool swallowed = false;            // the key goes no further than the window
    bool refreshCurveTypes = false;    // the MQ7 tab's curve-type refresh (left, then right) first
    PanelKeyAction action = PanelKeyAction::None;
};

// The window's key-down on tab `tab`; `listening` while a listening loop runs.
PanelKeyDecision panelKeyDown(int16_t tab, int32_t keyCode, bool listening);
// The key-up: only Space acts, on tabs 0 and 5 and not while listening.
PanelKeyDecision panelKeyUp(int16_t tab, int32_t keyCode, bool listening);

// The panels' two rulers per ear: level (AmpLabel, AmpShape) and frequency (FrqLabel, FrqShape).
enum class RulerKind { Level, Frequency };

// moveRulerMarker: the marker's left for the list's selection, nothing without one. A one-item
// list divides by 0, for which the rounding multiply-divide answers -1.
std::optional<int32_t> rulerMarkerLeft(int32_t rulerLeft, int32_t rulerWidth, int32_t listIndex, int32_t listCount);

// A pointer move over a ruler: where the marker goes and which cell the pointer is in.
struct RulerMove {
    std::optional<int32_t> markerLeft; // the pointer inside the ruler (0 <= x < width): left + x
    std::optional<int32_t> cell;       // 1.. cells; none left of the first cell or past the last
    bool ended = false;                // a cell width of 0: nothing more happens
};
// `cells` is the level list's count for a level ruler, 11 for a frequency ruler.
RulerMove rulerMove(int32_t rulerLeft, int32_t rulerWidth, int32_t markerWidth, int32_t cells, double x);
// The level of cell p of a level ruler over a list of `listCount` items (none for one item).
std::optional<float> rulerLevel(int32_t cell, int32_t listCount);

// setPanelRoutingForCurve: the input list's index (0 "Tone") and the output list's (1 "Phone",
// 2 "Bone", 3 "Speaker") for curve types 0 to 5; none for other types.
struct PanelRouting {
    int32_t input = 0;
    int32_t output = 0;
};
std::optional<PanelRouting> panelRoutingForCurve(int16_t curveType);

} // namespace zam::listening
