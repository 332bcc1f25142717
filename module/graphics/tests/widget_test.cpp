// The graphs as widgets, pressed with QTest on the offscreen platform.
#include "graphics/graph_widget.h"

#include "fixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace zam::graphics;

// Puts the four graphs into one shown window and sends them real Qt events. The widgets are
// children of `top`, which deletes them; `graphs` holds plain pointers, so a test that deletes a
// graph must also erase its entry. `top` goes before the base class's members, so the widgets are
// gone before the graphics object they were built with.
class Widgets : public GraphicsTest {
protected:
    Widgets() {
        top.setWindowTitle("graphs");
        auto* layout = new QVBoxLayout(&top);
        for (const GraphId g : {CrvGrpR, CrvGrpL, crvGrpRmq7, CrvGrpLmq7}) {
            graphs[g] = new GraphWidget(graphics, g, &top);
            layout->addWidget(graphs[g]);
        }
        // The window has to be shown before the tests press, hide, deactivate or close it.
        top.show();
        top.activateWindow();
    }
    // The pixel of a frequency's line and a level.
    QPoint pixel(GraphWidget* w, int16_t f, double level) {
        // Goes through the widget's own transform, so the tests hold at any screen resolution. The
        // handlers turn the pixel back into a frequency and level.
        const GraphTransform& t = w->surface().transform();
        return {t.ipx(xOfFrequency(w->surface().scaleWidthW(), f)), t.ipy(level)};
    }
    // Asks the grids for the grid and column of the type and ear; the row stands for the
    // frequency, for example row 4 for 1000 Hz.
    std::string cell(int ear, int16_t type, int row) {
        const auto c = grids.cellOf(type, int16_t(ear));
        return c.grid->TextMatrix(row, c.col);
    }
    QWidget top;
    std::map<int, GraphWidget*> graphs;
};

TEST_F(Widgets, GraphsHaveTheDesignSizeAtTheScreensTwipsPerPixel) {
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so the width is 3804 / 15 = 253 pixels,
    // the fraction dropped.
    const int tpp = twipsPerPixelX();
    EXPECT_EQ(graphs[CrvGrpR]->size(), QSize(3804 / tpp, 3804 / twipsPerPixelY()));
    EXPECT_EQ(graphs[CrvGrpR]->surface().scaleWidthW(), 3175);
    // Creating the speech graph registers its surface with the graphics object, and destroying it
    // must withdraw it, or speechSurface() would point to a deleted surface.
    std::unique_ptr<GraphWidget> speechGraph(GraphWidget::speechGraph(graphics));
    EXPECT_EQ(speechGraph->size(), QSize(8400 / tpp, 3500 / twipsPerPixelY()));
    EXPECT_EQ(graphics.speechSurface(), &speechGraph->surface());
    speechGraph.reset();
    EXPECT_EQ(graphics.speechSurface(), nullptr);
}

TEST_F(Widgets, PressesStoreTheValueInTheirEarsCurrentCurve) {
    const struct {
        GraphId g;
        int ear;
        int16_t type;
        int16_t f;
        int row;
        int level;
    } cases[] = {{CrvGrpR, 0, 0, 1000, 4, 40},  {CrvGrpL, 1, 2, 500, 2, 25},   {CrvGrpR, 0, 4, 4000, 8, 60},
                 {CrvGrpL, 1, 5, 250, 1, -5},  {crvGrpRmq7, 0, 1, 8000, 10, 100}, {CrvGrpLmq7, 1, 0, 750, 3, 15}};
    for (const auto& c : cases) {
        // A press carries no curve type; the value goes to whatever type is current for the
        // graph's ear.
        grids.currentCurveType[c.ear] = c.type;
        QTest::mouseClick(graphs[c.g], Qt::LeftButton, {}, pixel(graphs[c.g], c.f, c.level));
        const std::string text = cell(c.ear, c.type, c.row);
        // Stops before std::stoi, which throws on an empty text.
        ASSERT_FALSE(text.empty()) << int(c.g);
        // Compared as numbers because the cell text is padded, as in " 40".
        EXPECT_EQ(std::stoi(text), c.level) << int(c.g);
        // The same cell of the other ear must stay empty. Entries pile up over the loop, so a new
        // case must not mirror an earlier one with the ears swapped.
        EXPECT_EQ(cell(1 - c.ear, c.type, c.row), "");
    }
    EXPECT_TRUE(messageTexts().empty());
    // The view shows what the graph holds.
    screenshot(top.grab().toImage(), "graphics_widgets.png");
}

TEST_F(Widgets, MovesShowTheReadout) {
    // The level and frequency make a round trip through the pixel, and the readout must give back
    // exactly 1000 Hz and 40 dB.
    QTest::mouseMove(graphs[CrvGrpL], pixel(graphs[CrvGrpL], 1000, 40));
    EXPECT_EQ(window.readouts[CrvGrpL], " Frequency: 1000 Hz. Level: 40 dB.");
    EXPECT_TRUE(graphs[CrvGrpL]->surface().marker().visible);
}

// The pointer file's picture, decoded once for all graphs, and read again once it changes.
TEST_F(Widgets, GraphsPointWithTheCursorFileAsItIsOnDisk) {
    const std::string file = (dir / "pointer.cur").string();
    // The side length marks which version of the file a graph shows, since the tests read back the
    // pixmap's width.
    const auto writeCursor = [&](int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::black);
        ASSERT_TRUE(image.save(QString::fromStdString(file), "ico"));
    };
    const auto pointerSide = [](GraphWidget* g) { return g->cursor().pixmap().width(); };
    writeCursor(16);
    for (const auto& [id, g] : graphs) g->surface().setPointerFile(file);
    for (const auto& [id, g] : graphs) EXPECT_EQ(pointerSide(g), 16) << id;
    // Same path, new content: a picture kept by file name alone would still be 16 wide.
    writeCursor(24);
    graphs[CrvGrpL]->surface().setPointerFile(file);
    EXPECT_EQ(pointerSide(graphs[CrvGrpL]), 24);
    graphs[CrvGrpL]->surface().setPointerNone();
    EXPECT_EQ(graphs[CrvGrpL]->cursor().shape(), Qt::ArrowCursor);
}

// Tests what ends a tone held with the right button. The press handler does not return while the
// tone is held, so whatever should end it has to happen from inside the wait.
class HeldTone : public Widgets {
protected:
    // With this setting on, a right press on a graph starts the tone.
    HeldTone() { zam::host::audiometerSettings.sendSignalRightClickOnGraph = true; }
    // Presses the right button on the left TAX graph; `during` runs once the tone is held.
    void holdAndThen(const std::function<void()>& during) {
        bool ran = false;
        // The wait may call this repeatedly. `ran` is set before during(), so the action runs once
        // even if it leads to another wait.
        link.onWait = [&] {
            if (ran) return;
            ran = true;
            during();
        };
        QTest::mousePress(graphs[CrvGrpL], Qt::RightButton, {}, pixel(graphs[CrvGrpL], 1000, 40));
        // If the press never waited, the action would not have run and the test would prove
        // nothing.
        EXPECT_TRUE(ran);
    }
    // Needs both the stop call to the link and the left press state: -1 for the stimulus being off
    // and 0 for the graph tone. The call list keeps growing, so a test with two holds clears it in
    // between, or the first stop would count for the second.
    bool toneEnded() {
        return std::find(link.calls.begin(), link.calls.end(), "stopAudiometerStimulusL") != link.calls.end() &&
               graphics.press.L.bStimulusOff == -1 && graphics.press.L.bGraphToneOn == 0;
    }
};

TEST_F(HeldTone, TheReleaseEndsIt) {
    holdAndThen([&] { QTest::mouseRelease(graphs[CrvGrpL], Qt::RightButton, {}, pixel(graphs[CrvGrpL], 1000, 40)); });
    EXPECT_TRUE(toneEnded());
    // The right press also leaves its level in the left air curve at 1000 Hz.
    EXPECT_EQ(cell(1, 0, 4), " 40");
}

TEST_F(HeldTone, ALostGrabOrDeactivationEndsIt) {
    holdAndThen([&] {
        QEvent ungrab(QEvent::UngrabMouse);
        // sendEvent delivers at once, while the press is still waiting; a lost grab brings no
        // release event.
        QApplication::sendEvent(graphs[CrvGrpL], &ungrab);
    });
    EXPECT_TRUE(toneEnded());
    link.calls.clear();
    holdAndThen([&] {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&top, &deactivate);
    });
    EXPECT_TRUE(toneEnded());
}

TEST_F(HeldTone, HidingOrClosingTheWindowEndsIt) {
    holdAndThen([&] { graphs[CrvGrpL]->hide(); });
    EXPECT_TRUE(toneEnded());
    // The graph must be visible again to take the second press.
    graphs[CrvGrpL]->show();
    link.calls.clear();
    holdAndThen([&] { top.close(); });
    EXPECT_TRUE(toneEnded());
}

TEST_F(HeldTone, AGraphThatGoesEndsItWithoutBeingTouched) {
    holdAndThen([&] {
        delete graphs[CrvGrpR]; // another graph goes: the hold goes on
        graphs.erase(CrvGrpR);
        graphics.setSurface(CrvGrpL, nullptr); // its own graph goes: the hold ends at once
    });
    // The hold is over, yet the tone still counts as on (-1): losing the surface ends the wait
    // without changing the press state.
    EXPECT_EQ(graphics.press.L.bGraphToneOn, -1);
    // The widget itself still exists, so its later release can finish the tone.
    QTest::mouseRelease(graphs[CrvGrpL], Qt::RightButton, {}, pixel(graphs[CrvGrpL], 1000, 40));
    EXPECT_TRUE(toneEnded());
}
