#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Headless rules of the main window: the help context of each view, the
// communication setup window's place, the layout and scroll arithmetic (in twips), the
// data-entry order and the texts of AudComCont1.
namespace zam::window {

inline constexpr int kViewCount = 7;

// The help context of a view of SSTab1 (any other value 55).
int32_t helpContextOfView(int32_t view);

// The top left corner of the communication setup window over the main window (twips).
struct Point {
    int32_t x = 0;
    int32_t y = 0;
};
Point commSetupPlacement(int32_t mainLeft, int32_t mainTop, int32_t mainWidth, int32_t mainHeight, int32_t width,
                         int32_t height);

// Layout, in twips.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Rect&) const = default;
};
// The design geometry the layout starts from.
struct LayoutDesign {
    Rect tab{60, 780, 17055, 9885};                     // SSTab1
    Rect frame{30, 600, 17145, 525};                    // SSFrame11
    std::array<Rect, kViewCount> panel{};               // scrollPanel(i)
    std::array<int32_t, kViewCount> vBarWidth{};        // FlatScrollBarV(i)
    std::array<int32_t, kViewCount> hBarHeight{};       // FlatScrollBarH(i)
    LayoutDesign();
};
// The room of one view's viewport and what its content needs, both measured from the
// viewport's top left corner: the room reaches to the nearer of its page's edges and the
// window's (the status line below, the window's right edge), the content to the right and the
// bottom of its controls at rest.
struct ViewRoom {
    int32_t width = 0;
    int32_t height = 0;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
};
struct WindowMeasures {
    int32_t outerWidth = 0;
    int32_t innerWidth = 0;  // 0 when minimized
    int32_t innerHeight = 0; // 0 when minimized
    std::array<ViewRoom, kViewCount> views{};
};
struct ViewLayout {
    Rect panel;             // the viewport
    bool hBarShown = false; // the content is wider than the viewport
    bool vBarShown = false; // the content is taller than the viewport
    Rect hBar;              // below the viewport (when shown)
    Rect vBar;              // right of the viewport (when shown)
};
struct LayoutResult {
    int32_t frameWidth = 0;  // SSFrame11
    bool minimized = false;  // only frameWidth applies
    std::array<ViewLayout, kViewCount> views{};
};
// arrangeWindowLayout's arithmetic: each viewport fills its room, at most the tab's size less
// its margins; a view's bar shows when its content does not fit the viewport the other bar
// leaves, and the bar takes its room from the viewport, so bars and viewport stay in the room.
// No size comes out negative.
LayoutResult arrangeWindowLayout(const LayoutDesign& design, const WindowMeasures& window);

// The content frame's place for a scroll value: left = 60 - value * step, top = 30 - value *
// step, the step being a twentieth of the viewport's extent (halves to even, 16 bits), or,
// when the content is so much larger that this would not reach its end, a tenth of what the
// content has beyond the viewport (rounded up): the bar's last value shows the content's end.
int16_t scrollStep(int32_t viewportExtent, int32_t contentExtent = 0);
int32_t contentLeftFor(int32_t viewportWidth, int32_t value, int32_t contentWidth = 0);
int32_t contentTopFor(int32_t viewportHeight, int32_t value, int32_t contentHeight = 0);

// The scroll value, from `minimum` to `maximum`, that brings the span [start, end) of the
// content whole into a viewport of `viewport` along one axis, `offsetAt(value)` being where
// the content then begins (any unit, the same for all): the current value when it already does,
// else the nearest that does; a span longer than the viewport gets its start at the
// viewport's beginning, or as near to it as the values allow.
int32_t scrollValueShowing(int32_t value, int32_t minimum, int32_t maximum, const std::function<int32_t(int32_t)>& offsetAt,
                           int32_t viewport, int32_t start, int32_t end);

// The data-entry order: each control (array name, index) with its tab-index number.
struct TabOrderEntry {
    std::string control;
    int32_t index = 0;
    int32_t number = 0;
};
struct DataEntryCounts {
    int32_t speechAmpCmb = 8;
    int32_t speechTxt = 24; // the count of speechTxtR, used for all four conditions
    std::array<int32_t, 4> speechTxtArray{24, 24, 24, 24}; // R, L, B, U: how far n advances
    int32_t recd = 10;
    int32_t redd = 10;
};
std::vector<TabOrderEntry> dataEntryOrder(const DataEntryCounts& counts = {});

// AudComCont1's text and the audiometer type it gives.
struct AudComResult {
    std::string text;
    int16_t audiometerType = -1;
};
// openFailed: the port did not open; sendResult: the first identify's result; version and
// model: reply words 0 and 5 of the second; port: 0-based.
AudComResult audComCont1Text(bool openFailed, int32_t sendResult, int16_t version, int16_t model, int16_t port);

} // namespace zam::window
