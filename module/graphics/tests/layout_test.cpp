#include "graphics/graph_widget.h"
#include "graphics/layout.h"

#include "fixture.h"

#include <QLabel>

using namespace zam::graphics;

class LayoutOnWidgets : public GraphicsTest {};

TEST_F(LayoutOnWidgets, AxisLabelsFollowTheGraphOnce) {
    QWidget form;
    GraphWidget graph(graphics, CrvGrpL, &form);
    graph.move(40, 20);
    static const char* const captions[] = {"", "0.125 ", "0.25 ", "0.5 ", "1 ", "2", "4 ", "8 ", "16"};
    GraphAxisLabels lblr{&graph, {}};
    std::vector<std::unique_ptr<QLabel>> labels;
    for (int i = 1; i <= 8; ++i) {
        labels.push_back(std::make_unique<QLabel>(captions[i], &form));
        labels.back()->setGeometry(5, 300, 30, 12); // placed elsewhere by the design
        lblr.members[size_t(i)] = labels.back().get();
    }
    lblr.members[5] = nullptr; // a missing member leaves the others placed
    placeGraphAxisLabels({lblr});
    EXPECT_EQ(labels[7]->x() + 15, 40 + graph.width()); // "16" centred on the right edge
    EXPECT_EQ(labels[3]->x() + 15, 40 + (graph.width() * 3 + 3) / 7); // "1 " at three sevenths
    EXPECT_EQ(labels[0]->x() + 15, 40);
    EXPECT_EQ(labels[4]->x(), 5);
    EXPECT_EQ(labels[7]->y(), 300);
    graph.move(100, 20); // a later move does not move them again
    EXPECT_EQ(labels[7]->x() + 15, 40 + graph.width());
}

TEST_F(LayoutOnWidgets, ReadoutsAndEarTitles) {
    QWidget form;
    GraphWidget l(graphics, CrvGrpL, &form), r(graphics, CrvGrpR, &form);
    r.move(300, 30);
    QLabel showL(&form), showR(&form), title21(&form), title22(&form);
    showR.setGeometry(310, 5, 50, 12);
    title22.setGeometry(0, 0, 20, 12);
    placeGraphPositionLabels({&l, &r, nullptr, nullptr, &showL, &showR, nullptr, nullptr, nullptr, nullptr, &title21,
                              &title22, nullptr, nullptr});
    EXPECT_EQ(showR.width(), r.width());
    EXPECT_EQ(showR.x(), 310); // the readout's own place stays
    EXPECT_EQ(title22.x(), 310);
    EXPECT_EQ(title22.width(), r.width());
    EXPECT_EQ(title21.width(), l.width());
}

TEST_F(LayoutOnWidgets, RoundedAndEllipticOutlines) {
    QWidget form;
    GraphWidget graph(graphics, CrvGrpR, &form);
    QWidget knob(&form);
    knob.resize(40, 40);
    shapeMainFormControls({{nullptr, 16}, {&graph, 32}});
    const QRegion mask = graph.mask();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 3804 / twipsPerPixelX(), 3804 / twipsPerPixelY()));
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));   // a rounded corner
    EXPECT_TRUE(mask.contains(QPoint(16, 1)));
    EXPECT_TRUE(mask.contains(QPoint(120, 120)));
    // Shaped before its page is laid out: the outline follows the control's later size.
    graph.resize(graph.width() * 3, graph.height() * 2);
    EXPECT_EQ(graph.mask().boundingRect(), QRect(0, 0, graph.width(), graph.height()));
    EXPECT_TRUE(graph.mask().contains(QPoint(graph.width() - 20, graph.height() - 20)));
    shapeMainFormControls({{&graph, 32}}); // shaped again: one follower, the same outline
    EXPECT_EQ(graph.mask().boundingRect(), QRect(0, 0, graph.width(), graph.height()));
    // Its corner, for a control that draws its own border along it; none for the unshaped.
    EXPECT_EQ(roundedOutlineCorner(graph), 32);
    EXPECT_EQ(roundedOutlineCorner(knob), 0);
    setEllipticWindowRegion(knob);
    EXPECT_FALSE(knob.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(knob.mask().contains(QPoint(20, 20)));
}
