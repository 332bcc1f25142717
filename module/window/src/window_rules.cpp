/*
 * Holds the window's calculations apart from its controls: placement, scroll bars, tab order, help
 * numbers and connection messages. The functions take plain numbers or structures and return their
 * results, so they can be used without a window. The scroll functions belong together:
 * contentLeftFor and contentTopFor turn a bar value into a position by way of scrollStep, and
 * scrollValueShowing searches the bar values for the one that shows a given span.
 */
#include "window/window_rules.h"

#include "host/settings_file.h"
#include "runtime/numbers.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace zam::window {

int32_t helpContextOfView(int32_t view) {
    switch (view) {
    case 2: return 20;
    case 3: return 80;
    case 4: return 78;
    case 5: return 2;
    case 6: return 6;
    default: return 55;
    }
}

namespace {

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t whole(double v) { return static_cast<int32_t>(runtime::roundHalfEven(v)); }

} // namespace

// Centres the window across and leaves a third of the spare height above it. In a main window of
// 1000 by 900 at 0, 0, a window of 400 by 300 lands at 300, 200.
Point commSetupPlacement(int32_t mainLeft, int32_t mainTop, int32_t mainWidth, int32_t mainHeight, int32_t width,
                         int32_t height) {
    return {whole(mainLeft + (double(mainWidth) - width) / 2.0), whole(mainTop + (double(mainHeight) - height) / 3.0)};
}

LayoutDesign::LayoutDesign() {
    for (int i = 0; i < kViewCount; ++i) {
        panel[i] = i == 6 ? Rect{60, 420, 16695, 9210} : Rect{60, 420, 16700, 8880};
        vBarWidth[i] = 210;
        hBarHeight[i] = 210;
    }
}

// Works out the viewport and scroll bars of each view from its room and content.
LayoutResult arrangeWindowLayout(const LayoutDesign& d, const WindowMeasures& w) {
    LayoutResult r;
    const int32_t windowWidth = whole(float(w.outerWidth));
    r.frameWidth = whole(double(windowWidth) - double(windowWidth) / 1000.0);
    for (int i = 0; i < kViewCount; ++i) r.views[i].panel = d.panel[i];
    // A window without inner size counts as minimized; the views keep their design panels and no
    // bars are worked out.
    if (w.innerHeight == 0 || w.innerWidth == 0) {
        r.minimized = true;
        return r;
    }
    for (int i = 0; i < kViewCount; ++i) {
        const ViewRoom& room = w.views[i];
        ViewLayout& v = r.views[i];
        // The viewport never grows beyond the tab less its margins.
        const int32_t width = std::max(std::min(room.width, d.tab.width - 60 - 50), 0);
        const int32_t height = std::max(std::min(room.height, d.tab.height - d.panel[i].top - 50), 0);
        // A bar shown narrows the room of the other axis: two rounds settle both.
        bool h = false, vb = false;
        // With a room of 1000 by 500, bars of 210 and content of 1100 by 400, the first round
        // finds only the horizontal bar. That leaves a height of 290, so the second round adds the
        // vertical bar, and the panel becomes 790 by 290.
        for (int round = 0; round < 2; ++round) {
            vb = room.contentHeight > height - (h ? d.hBarHeight[i] : 0);
            h = room.contentWidth > width - (vb ? d.vBarWidth[i] : 0);
        }
        v.panel.width = std::max(width - (vb ? d.vBarWidth[i] : 0), 0);
        v.panel.height = std::max(height - (h ? d.hBarHeight[i] : 0), 0);
        v.hBarShown = h;
        v.vBarShown = vb;
        v.hBar = {v.panel.left, v.panel.top + v.panel.height, v.panel.width, d.hBarHeight[i]};
        v.vBar = {v.panel.left + v.panel.width, v.panel.top, d.vBarWidth[i], v.panel.height};
    }
    return r;
}

// The step is a twentieth of the extent, or more if ten steps would not reach the end of the
// content. An extent of 1000 gives 50; with content of 3000 the 2000 beyond it needs 200, so 200
// is returned.
int16_t scrollStep(int32_t extent, int32_t content) {
    const int16_t step = runtime::toInteger(double(extent) / 2.0 / 10.0);
    const int32_t beyond = content - extent;
    const int32_t reach = beyond > 0 ? (beyond + 9) / 10 : 0;
    return std::max<int16_t>(step, static_cast<int16_t>(std::min<int32_t>(reach, INT16_MAX)));
}
int32_t contentLeftFor(int32_t width, int32_t value, int32_t content) { return 60 - value * scrollStep(width, content); }
int32_t contentTopFor(int32_t height, int32_t value, int32_t content) { return 30 - value * scrollStep(height, content); }

// Tries each bar value and returns the one that misses least, and among equals the one nearest the
// current value. If offsets fall by 100 per value, a span from 450 to 500 in a viewport of 300
// misses by 200 at 0, 100 at 1 and nothing at 2, so 0 moves to 2 and not on to 3.
int32_t scrollValueShowing(int32_t value, int32_t minimum, int32_t maximum, const std::function<int32_t(int32_t)>& offsetAt,
                           int32_t viewport, int32_t start, int32_t end) {
    // An empty range hands the value back without clamping it.
    if (maximum < minimum) return value;
    const int32_t current = std::clamp(value, minimum, maximum);
    const int32_t length = end - start;
    // How far the span misses at a value: what of it lies outside the viewport, or for a span
    // longer than the viewport how far its start lies from the viewport's beginning.
    auto miss = [&](int32_t v) {
        const int32_t at = offsetAt(v) + start;
        if (length > viewport) return std::abs(at);
        return std::max(0, -at) + std::max(0, at + length - viewport);
    };
    int32_t best = current, bestMiss = miss(current);
    for (int32_t v = minimum; v <= maximum; ++v) {
        const int32_t m = miss(v);
        if (m < bestMiss || (m == bestMiss && std::abs(v - current) < std::abs(best - current))) {
            best = v;
            bestMiss = m;
        }
    }
    return best;
}

std::vector<TabOrderEntry> dataEntryOrder(const DataEntryCounts& c) {
    std::vector<TabOrderEntry> out;
    int32_t n = 1;
    // Numbers a run of controls from n on but does not move n; the caller does that, and can leave
    // a gap. Two speechAmpCmb boxes take 1 and 2, and the next run starts at 4.
    auto run = [&](const char* name, int32_t from, int32_t count) {
        for (int32_t k = 0; k < count; ++k) out.push_back({name, from + k, n + k});
    };
    run("speechAmpCmb", 0, c.speechAmpCmb);
    n += c.speechAmpCmb + 1;
    const char* conditions[] = {"speechTxtR", "speechTxtL", "speechTxtB", "speechTxtU"};
    for (int k = 0; k < 4; ++k) {
        run(conditions[k], 0, c.speechTxt);
        n += c.speechTxtArray[k] + 1;
    }
    auto pair = [&](int32_t k) {
        out.push_back({"SrtWLCmb", k, n});
        out.push_back({"SrtOutputCmb", k, n + 1});
        n += 2;
    };
    // First index and count of each group. Together they cover spcTxt1 from 0 to 21 without a gap,
    // and a pair of combo boxes follows each group.
    const int32_t groups[][2] = {{0, 5}, {5, 3}, {8, 3}, {11, 5}, {16, 3}, {19, 3}};
    for (int k = 0; k < 6; ++k) {
        run("spcTxt1", groups[k][0], groups[k][1]);
        n += groups[k][1];
        pair(k);
    }
    run("spcDiscTxt1", 0, 8);
    n += 8;
    pair(6);
    run("spcDiscTxt2", 0, 8);
    n += 8;
    pair(7);
    run("AudDataBoxRECD", 0, c.recd);
    // Ten numbers are set aside here whatever c.recd is, so the REDD boxes start at a fixed
    // distance.
    n += 10;
    run("AudDataBoxREDD", 0, c.redd);
    return out;
}

// The checks go from the port to the instrument: a failed opening hides the send result, and a
// send result above zero hides the model. The second value is the model number on success and -1
// otherwise. Ports count from 0, so port 2 is shown as COM 3.
AudComResult audComCont1Text(bool openFailed, int32_t sendResult, int16_t version, int16_t model, int16_t port) {
    if (openFailed) return {"Audiometer can not be found. Please check your audiometer connection.", -1};
    const std::string suffix = " @ COM  " + std::to_string(port + 1);
    if (sendResult > 0) return {"No instrument found" + suffix, -1};
    const std::string ok = " Communication established" + suffix + ".";
    switch (model) {
    case 0:
        // The version matters for model 0 alone; it must be at least 2.
        if (version <= 1) return {"Connection cannot be established with instrument" + suffix + ".", -1};
        return {"KORVA MQ2 " + ok, 0};
    case 1: return {"KORVA MQ1 Analyzer " + ok, 1};
    case 40: return {"KORVA MQ8 Analyzer " + ok, 40};
    case 100:
    case 102: return {"KORVA Audiometer " + ok, model};
    default: return {"No instruments found" + suffix + ".", -1};
    }
}

} // namespace zam::window
