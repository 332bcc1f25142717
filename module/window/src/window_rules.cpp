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

int32_t whole(double v) { return static_cast<int32_t>(runtime::roundHalfEven(v)); }

} // namespace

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
    statusBarHeight = 330;
}

LayoutResult arrangeWindowLayout(const LayoutDesign& d, const WindowMeasures& w) {
    LayoutResult r;
    const float tabH = float(d.tab.height), tabW = float(d.tab.width);
    const int32_t tabHeight102 = whole(tabH + tabH / 50.0f);
    const int32_t availableHeight = whole(float(w.outerHeight) - float(d.tab.top) - 60.0f);
    const int32_t tabWidth102 = whole(tabW + tabW / 50.0f);
    const int32_t windowWidth = whole(float(w.outerWidth));
    r.frameWidth = whole(double(windowWidth) - double(windowWidth) / 1000.0);
    for (int i = 0; i < kViewCount; ++i) r.views[i].panel = d.panel[i];
    if (w.innerHeight == 0 || w.innerWidth == 0) {
        r.minimized = true;
        return r;
    }
    for (int i = 0; i < kViewCount; ++i) {
        r.views[i].panel.height = d.tab.height - d.panel[i].top - 50;
        r.views[i].panel.width = d.tab.width - 60 - 50;
    }
    r.scrolling = w.screenHeight < tabHeight102 || w.screenWidth < tabWidth102 || d.tab.height > availableHeight ||
                  d.tab.width > windowWidth;
    if (!r.scrolling) return r;
    for (int i = 0; i < kViewCount; ++i) {
        auto& v = r.views[i];
        int32_t width = w.innerWidth - (d.tab.left + 30 + d.vBarWidth[i] + d.tab.left + 10);
        int32_t height =
            w.innerHeight - (d.tab.top + d.panel[i].top + d.hBarHeight[i] + 10 + d.statusBarHeight);
        height = std::min(height, d.tab.height - d.panel[i].top - 50);
        width = std::min(width, d.tab.width - 60 - 50);
        // A window smaller than the fixed margins leaves no viewport rather than a negative one.
        v.panel.width = std::max(width, 0);
        v.panel.height = std::max(height, 0);
        v.barsShown = true;
        v.hBar = {v.panel.left, v.panel.top + v.panel.height, v.panel.width, d.hBarHeight[i]};
        v.vBar = {v.panel.left + v.panel.width, v.panel.top, d.vBarWidth[i], v.panel.height};
    }
    return r;
}

int16_t scrollStep(int32_t extent) { return runtime::toInteger(double(extent) / 2.0 / 10.0); }
int32_t contentLeftFor(int32_t width, int32_t value) { return 60 - value * scrollStep(width); }
int32_t contentTopFor(int32_t height, int32_t value) { return 30 - value * scrollStep(height); }

std::vector<TabOrderEntry> dataEntryOrder(const DataEntryCounts& c) {
    std::vector<TabOrderEntry> out;
    int32_t n = 1;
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
    n += 10;
    run("AudDataBoxREDD", 0, c.redd);
    return out;
}

AudComResult audComCont1Text(bool openFailed, int32_t sendResult, int16_t version, int16_t model, int16_t port) {
    if (openFailed) return {"Audiometer can not be found. Please check your audiometer connection.", -1};
    const std::string suffix = " @ COM  " + std::to_string(port + 1);
    if (sendResult > 0) return {"No instrument found" + suffix, -1};
    const std::string ok = " Communication established" + suffix + ".";
    switch (model) {
    case 0:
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
