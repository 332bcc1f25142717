/*
 * Stateless decisions for the listening panels: what a key on a tab means, where a ruler's marker
 * goes, which cell and level a position gives, and which routing a curve type takes. Each function
 * works from its arguments alone and returns a value, touching neither window nor device. The key
 * functions first turn the tab into a panel; a tab without one leaves the key unswallowed, and a
 * running listening loop blocks all but Help.
 */
#include "listening/panel_rules.h"

#include "runtime/mul_div.h"
#include "runtime/numbers.h"

namespace zam::listening {

namespace {

PanelKind panelOfTab(int16_t tab) {
    if (tab == 0) return PanelKind::TAX;
    if (tab == 5) return PanelKind::MQ7;
    return PanelKind::None;
}

PanelKeyAction actionOf(int32_t keyCode) {
    switch (keyCode) {
    case key::R:
    case key::PadPlus: return PanelKeyAction::RightEar;
    case key::L:
    case key::PadMinus: return PanelKeyAction::LeftEar;
    case key::Right:
    case key::Pad6: return PanelKeyAction::NextFrequency;
    case key::Left:
    case key::Pad4: return PanelKeyAction::PreviousFrequency;
    case key::Down:
    case key::Pad2: return PanelKeyAction::NextLevel;
    case key::Up:
    case key::Pad8: return PanelKeyAction::PreviousLevel;
    case key::Space: return PanelKeyAction::Stimulus;
    default: return PanelKeyAction::None;
    }
}

} // namespace

PanelKeyDecision panelKeyDown(int16_t tab, int32_t keyCode, bool listening) {
    PanelKeyDecision d;
    d.panel = panelOfTab(tab);
    if (d.panel == PanelKind::None) return d;
    // Every key on the two panels' tabs stays with the window.
    d.swallowed = true;
    // Tested ahead of the listening check, so F1 still answers during a listening loop.
    if (keyCode == key::F1) {
        d.action = PanelKeyAction::Help;
        return d;
    }
    // The MQ7 tab's curve-type refresh changes the current curves, which a listening loop's
    // point writers move: it waits for the loop's end as the rest does.
    if (listening) return d;
    d.refreshCurveTypes = d.panel == PanelKind::MQ7;
    d.action = actionOf(keyCode);
    return d;
}

PanelKeyDecision panelKeyUp(int16_t tab, int32_t keyCode, bool listening) {
    PanelKeyDecision d;
    d.panel = panelOfTab(tab);
    if (d.panel == PanelKind::None) return d;
    d.swallowed = true;
    if (keyCode == key::Space && !listening) d.action = PanelKeyAction::Stimulus;
    return d;
}

std::optional<int32_t> rulerMarkerLeft(int32_t rulerLeft, int32_t rulerWidth, int32_t listIndex, int32_t listCount) {
    if (listIndex < 0) return std::nullopt;
    // The last entry lands on the ruler's right end: with left 10, width 240 and 25 entries, index
    // 24 gives 250 and index 12 gives 130.
    return rulerLeft + runtime::MulDiv(rulerWidth, listIndex, listCount - 1);
}

RulerMove rulerMove(int32_t rulerLeft, int32_t rulerWidth, int32_t markerWidth, int32_t cells, double x) {
    RulerMove m;
    if (x >= 0 && x < rulerWidth) m.markerLeft = rulerLeft + static_cast<int32_t>(runtime::roundHalfEven(x));
    // Width 500, marker 20 and 12 cells give a cell of 40. Then x = 100 is 2.5, which rounds to
    // the even 2, while x = 110 is 2.75 and gives 3.
    const double cell = cells > 0 ? runtime::roundHalfEven(double(rulerWidth - markerWidth) / cells) : 0;
    if (cell == 0) {
        m.ended = true;
        return m;
    }
    const double p = runtime::roundHalfEven(x / cell);
    if (p > 0 && p <= cells) m.cell = static_cast<int32_t>(p);
    return m;
}

std::optional<float> rulerLevel(int32_t cell, int32_t listCount) {
    if (listCount <= 1) return std::nullopt;
    // Spreads -10 to 110 over the list: with 25 entries a cell is worth 5, so cell 10 gives 40.
    return static_cast<float>(-10.0 + double(cell) * 120.0 / double(listCount - 1));
}

std::optional<PanelRouting> panelRoutingForCurve(int16_t curveType) {
    switch (curveType) {
    case 0:
    case 1: return PanelRouting{0, 1};
    case 2: return PanelRouting{0, 2};
    case 3:
    case 4:
    case 5: return PanelRouting{0, 3};
    default: return std::nullopt;
    }
}

} // namespace zam::listening
