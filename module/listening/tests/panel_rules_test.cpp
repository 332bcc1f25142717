// The panels' pure rules: the key table, the rulers' arithmetic and the routing of a curve type.
#include "listening/panel_rules.h"

#include <gtest/gtest.h>

namespace zam::listening {
namespace {

using A = PanelKeyAction;
using P = PanelKind;

struct KeyCase {
    int16_t tab;
    int32_t key;
    bool listening;
    P panel;
    bool swallowed, refresh;
    A action;
};

TEST(PanelKeys, KeyDownTableOverThePanelTabsAndAnother) {
    const KeyCase cases[] = {
        // The TAX tab: ear keys, arrows and their keypad twins, Space, F1; others swallowed too.
        {0, key::R, false, P::TAX, true, false, A::RightEar},
        {0, key::PadPlus, false, P::TAX, true, false, A::RightEar},
        {0, key::L, false, P::TAX, true, false, A::LeftEar},
        {0, key::PadMinus, false, P::TAX, true, false, A::LeftEar},
        {0, key::Right, false, P::TAX, true, false, A::NextFrequency},
        {0, key::Pad6, false, P::TAX, true, false, A::NextFrequency},
        {0, key::Left, false, P::TAX, true, false, A::PreviousFrequency},
        {0, key::Pad4, false, P::TAX, true, false, A::PreviousFrequency},
        {0, key::Down, false, P::TAX, true, false, A::NextLevel},
        {0, key::Pad2, false, P::TAX, true, false, A::NextLevel},
        {0, key::Up, false, P::TAX, true, false, A::PreviousLevel},
        {0, key::Pad8, false, P::TAX, true, false, A::PreviousLevel},
        {0, key::Space, false, P::TAX, true, false, A::Stimulus},
        {0, key::F1, false, P::TAX, true, false, A::Help},
        {0, 'A', false, P::TAX, true, false, A::None},
        {0, 96 + 5, false, P::TAX, true, false, A::None}, // keypad 5 means nothing
        // While listening: swallowed and nothing done, except the help.
        {0, key::Space, true, P::TAX, true, false, A::None},
        {0, key::Down, true, P::TAX, true, false, A::None},
        {0, key::R, true, P::TAX, true, false, A::None},
        {0, key::F1, true, P::TAX, true, false, A::Help},
        // The MQ7 tab: the same keys after the curve-type refresh; the help without it.
        {5, key::Space, false, P::MQ7, true, true, A::Stimulus},
        {5, key::L, false, P::MQ7, true, true, A::LeftEar},
        {5, key::Up, false, P::MQ7, true, true, A::PreviousLevel},
        {5, 'Q', false, P::MQ7, true, true, A::None},
        {5, key::F1, false, P::MQ7, true, false, A::Help},
        {5, key::Space, true, P::MQ7, true, false, A::None},
        {5, key::F1, true, P::MQ7, true, false, A::Help},
        // The speech tab: no panel, the key goes on to the controls.
        {3, key::Space, false, P::None, false, false, A::None},
        {3, key::F1, false, P::None, false, false, A::None},
        {3, key::Down, true, P::None, false, false, A::None},
    };
    for (const KeyCase& c : cases) {
        const PanelKeyDecision d = panelKeyDown(c.tab, c.key, c.listening);
        EXPECT_EQ(d.panel, c.panel) << c.tab << " " << c.key << " " << c.listening;
        EXPECT_EQ(d.swallowed, c.swallowed) << c.tab << " " << c.key << " " << c.listening;
        EXPECT_EQ(d.refreshCurveTypes, c.refresh) << c.tab << " " << c.key << " " << c.listening;
        EXPECT_EQ(d.action, c.action) << c.tab << " " << c.key << " " << c.listening;
    }
}

TEST(PanelKeys, KeyUpEndsTheToneOnlyForSpaceOnAPanelNotListening) {
    EXPECT_EQ(panelKeyUp(0, key::Space, false).action, A::Stimulus);
    EXPECT_EQ(panelKeyUp(5, key::Space, false).action, A::Stimulus);
    EXPECT_EQ(panelKeyUp(0, key::Space, true).action, A::None);
    EXPECT_EQ(panelKeyUp(0, key::Down, false).action, A::None);
    EXPECT_EQ(panelKeyUp(3, key::Space, false).action, A::None);
    EXPECT_FALSE(panelKeyUp(3, key::Space, false).swallowed);
}

TEST(PanelRulers, MarkerFollowsTheListsSelection) {
    struct C {
        int32_t index, count;
        std::optional<int32_t> left;
    };
    // A 2700-twip ruler at 300.
    for (const C& c : {C{0, 25, 300}, C{24, 25, 3000}, C{12, 25, 1650}, C{5, 11, 1650}, C{1, 3, 1650},
                       C{1, 4, 1200}, // 900 exactly
                       C{-1, 25, std::nullopt},
                       C{0, 1, 299}}) // one item: the divisor 0 gives -1
        EXPECT_EQ(rulerMarkerLeft(300, 2700, c.index, c.count), c.left) << c.index << "/" << c.count;
    // Halves round away from zero: 2700 * 1 / 8 = 337.5.
    EXPECT_EQ(rulerMarkerLeft(0, 2700, 1, 9), 338);
}

TEST(PanelRulers, PointerMoveGivesMarkerAndCell) {
    // A level ruler of 2700 twips, a 120-twip marker, 25 levels: cells of 103 twips.
    struct C {
        double x;
        std::optional<int32_t> marker, cell;
    };
    for (const C& c : {C{0, 1000, std::nullopt},   // the first cell selects nothing
                       C{51, 1051, std::nullopt},  // 0.495
                       C{52, 1052, 1},             // 0.505
                       C{103 * 12, 1000 + 1236, 12},
                       C{2575, 3575, 25},          // p = 25: the last level
                       C{2699, 3699, std::nullopt},// p = 26.2: past the last cell
                       C{2700, std::nullopt, std::nullopt},
                       C{-40, std::nullopt, std::nullopt}}) {
        const RulerMove m = rulerMove(1000, 2700, 120, 25, c.x);
        EXPECT_FALSE(m.ended);
        EXPECT_EQ(m.markerLeft, c.marker) << c.x;
        EXPECT_EQ(m.cell, c.cell) << c.x;
    }
    // Halves to even: cell (589 - 120) / 2 = 234.5 -> 234; x 351 / 234 = 1.5 -> 2, 585 / 234 = 2.5 -> 2,
    // 117 / 234 = 0.5 -> 0.
    EXPECT_EQ(rulerMove(0, 589, 120, 2, 351).cell, 2);
    EXPECT_EQ(rulerMove(0, 589, 120, 2, 585).cell, 2);
    EXPECT_EQ(rulerMove(0, 589, 120, 2, 117).cell, std::nullopt);
    // A frequency ruler: (2700 - 120) / 11 = 234.55 rounds to 235; 8000 Hz is cell 11.
    EXPECT_EQ(rulerMove(0, 2700, 120, 11, 235 * 11).cell, 11);
    // A cell of 0 twips (the marker as wide as the ruler, or an empty list) ends the handler;
    // the marker has moved already.
    const RulerMove none = rulerMove(1000, 120, 120, 25, 60);
    EXPECT_TRUE(none.ended);
    EXPECT_EQ(none.markerLeft, 1060);
    EXPECT_FALSE(none.cell);
    EXPECT_TRUE(rulerMove(0, 2700, 120, 0, 60).ended);
}

TEST(PanelRulers, LevelOfACell) {
    EXPECT_EQ(rulerLevel(1, 25), -5.0f);
    EXPECT_EQ(rulerLevel(25, 25), 115.0f); // past the list's end: the list's last item is taken
    EXPECT_EQ(rulerLevel(9, 49), 12.5f);   // 2.5-dB lists
    EXPECT_FALSE(rulerLevel(1, 1));
}

TEST(PanelRouting, CurveTypesToToneAndTheirOutput) {
    struct C {
        int16_t type;
        std::optional<int32_t> output;
    };
    for (const C& c : {C{0, 1}, C{1, 1}, C{2, 2}, C{3, 3}, C{4, 3}, C{5, 3}, C{6, std::nullopt}, C{-1, std::nullopt}}) {
        const auto r = panelRoutingForCurve(c.type);
        ASSERT_EQ(r.has_value(), c.output.has_value()) << c.type;
        if (!r) continue;
        EXPECT_EQ(r->input, 0) << c.type;
        EXPECT_EQ(r->output, *c.output) << c.type;
    }
}

} // namespace
} // namespace zam::listening
