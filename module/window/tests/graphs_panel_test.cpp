// The graphs on the main window: where they stand, what they show, and what a press and the
// curve-type boxes reach.
#include "audiogram/speech_entries.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window_fakes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QApplication>
#include <QSignalBlocker>
#include <QTest>

using namespace zam;
using namespace zam::window;
using fakes::ModuleFolder;

namespace {

enum class Hue { Red, Blue };

// Whether a pixel within three of `at` is clearly of the hue, as a curve's symbol or line is.
bool showsHue(const QImage& image, QPoint at, Hue hue) {
    // The search covers a square of 7 by 7 pixels, because a point's place is rounded to whole
    // pixels and a symbol need not have ink at its very centre.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            // Points close to the graph's edge have part of the square outside the image, where
            // pixelColor has no valid colour to give.
            if (!image.rect().contains(p)) continue;
            const QColor c = image.pixelColor(p);
            const int main = hue == Hue::Red ? c.red() : c.blue();
            const int other = hue == Hue::Red ? std::max(c.green(), c.blue()) : std::max(c.green(), c.red());
            // The hue must beat the stronger of the other two channels, so white, grey and black
            // give 0 and fail at any brightness. A pale (255, 200, 200) gives 55 and fails too,
            // while a full red gives 255 and passes.
            if (main - other > 80) return true;
        }
    return false;
}

// Googletest builds a new fixture object for each test, so each one starts with a freshly loaded
// and shown window, and a box or cell changed in one test does not carry over to the next.
class Graphs : public ModuleFolder {
protected:
    Graphs() {
        w = std::make_unique<frmvelaud>(f.seams());
        w->Form_Load();
        w->show();
    }
    GraphsPanel& panel() { return w->graphsPanel(); }
    graphics::GraphWidget* graph(graphics::GraphId g) { return panel().graphs.at(g); }
    // Writes one audiogram for both ears into the grids, right ear into CrvGrid2 and left ear into
    // CrvGrid1, then has the curves drawn. A row stands for a frequency (row 0 is 125 Hz, row 4 is
    // 1000 Hz, row 7 is 3000 Hz). Column 1 holds the air values and column 4 the bone values,
    // which the tests below look up on the drawn graphs, so a change here moves their expected
    // points.
    void fillAudiogram() {
        auto& g = w->grids();
        const char* right[] = {"15", "20", "25", "30", "40", "45", "50", "60", "65", "70", "75", "*90", ""};
        const char* left[] = {"10", "10", "20", "25", "30", "40", "45", "55", "60", "*80", "85", "", ""};
        for (int r = 0; r < 13; ++r) {
            g.CrvGrid2.setTextMatrix(r, 1, right[r]);
            g.CrvGrid1.setTextMatrix(r, 1, left[r]);
            // The other columns are derived from column 1 with std::stoi, which throws on "*90"
            // and on an empty string. Rows 1 to 8 hold plain numbers for both ears; the starred
            // and empty cells all lie below them.
            if (r >= 1 && r <= 8) {
                g.CrvGrid2.setTextMatrix(r, 4, std::to_string(std::stoi(right[r]) - 10));
                g.CrvGrid1.setTextMatrix(r, 4, std::to_string(std::stoi(left[r]) - 5));
                // The remainder is taken before the product: row 4 gives 95 + 1 * 5 = 100 on the
                // right and 100 - 0 * 5 = 100 on the left, row 5 gives 105 and 95.
                g.CrvGrid2.setTextMatrix(r, 3, std::to_string(95 + r % 3 * 5));
                g.CrvGrid1.setTextMatrix(r, 3, std::to_string(100 - r % 2 * 5));
            }
            if (r == 4 || r == 6) g.CrvGrid2.setTextMatrix(r, 2, "50");
            if (r >= 2 && r <= 8 && r % 2 == 0) {
                g.Grid3.setTextMatrix(r, 1, std::to_string(20 + 5 * r));
                g.Grid3.setTextMatrix(r, 5, std::to_string(30 + 5 * r));
            }
        }
        // Drawn once, after the last cell is in, so that the curves show the complete audiogram.
        panel().graphics().displayAudioSessionCurves();
    }
    // Declared before the window, which is built from its seams: members are destroyed in reverse
    // order, so the window goes first and the seams outlive it.
    fakes::FakeSeams f;
    std::unique_ptr<frmvelaud> w;
};

} // namespace

TEST_F(Graphs, EachTabShowsItsPairOfGraphs) {
    const std::pair<graphics::GraphId, int> tabs[] = {{graphics::CrvGrpR, 0},     {graphics::CrvGrpL, 0},
                                                      {graphics::crvGrpRmq7, 5},  {graphics::CrvGrpLmq7, 5},
                                                      {graphics::crvGrpVORP_R, 6}, {graphics::crvGrpVORP_L, 6}};
    for (const auto& [g, tab] : tabs) {
        EXPECT_TRUE(w->SSTab1->widget(tab)->isAncestorOf(graph(g))) << int(g);
        // Compares addresses: the drawing code must paint on the very surface that the widget
        // owns, as a copy would leave the widget without its curves.
        EXPECT_EQ(panel().graphics().surface(g), &graph(g)->surface());
    }
    EXPECT_TRUE(w->SSTab1->widget(4)->isAncestorOf(panel().crvGrpSpeech));
    // The right graph stands left of the left graph, each beside its own legend.
    EXPECT_LT(graph(graphics::CrvGrpR)->mapTo(w.get(), QPoint()).x(), graph(graphics::CrvGrpL)->mapTo(w.get(), QPoint()).x());
    EXPECT_EQ(panel().Label2.at(22)->text(), "Right Ear");
    EXPECT_EQ(panel().Label2.at(21)->text(), "Left Ear");
    EXPECT_EQ(panel().Label2.at(12)->text(), "Right Ear");
    EXPECT_EQ(panel().Label2.at(3)->text(), "Left Ear");
    // The "16" label centred on the right edge of its graph, the readouts as wide as their graphs.
    QLabel* l16 = panel().Lblr[8];
    // Both x values count from the parent widget, so the label's middle and the graph's right edge
    // can be compared without mapping.
    EXPECT_EQ(l16->x() + l16->width() / 2, graph(graphics::CrvGrpL)->x() + graph(graphics::CrvGrpL)->width());
    EXPECT_EQ(panel().Lbll[5]->text(), "2 ");
    EXPECT_EQ(panel().showXY.at(graphics::CrvGrpR)->width(), graph(graphics::CrvGrpR)->width());
    EXPECT_EQ(panel().Label2.at(22)->width(), graph(graphics::CrvGrpR)->width());
}

// Fills the grids and the speech scores, saves pictures of the tabs, then looks for each ear's
// colour at places worked out from the entered values.
TEST_F(Graphs, FullAudiogramOnTabs056AndTheSpeechGraph) {
    fillAudiogram();
    audiogram::SpeechEntries speech;
    const int levels[] = {30, 40, 50, 60, 70, 80};
    const char* scores[4][6] = {{"20", "45", "70", "88", "96", "100"}, {"10", "35", "60", "80", "92", "96"},
                                {"30", "55", "80", "94", "100", "100"}, {"", "5", "20", "40", "60", "72"}};
    for (int r = 0; r < 6; ++r) {
        speech.selectRowLevel(r, levels[r]);
        // Each level takes three cells in a score list and the score goes into the third: level 50
        // is row 2, so its score lands in cell 8. List 0 shows up as the right ear's curve and
        // list 1 as the left ear's. The empty string in list 3 leaves its lowest level without a
        // score.
        for (int c = 0; c < 4; ++c) speech.speechTxt[size_t(c)][size_t(3 * r + 2)] = scores[c][r];
    }
    panel().setSpeechEntries(&speech);
    panel().graphics().refreshSpeechogramCurves();
    for (const int tab : {0, 5, 6, 4}) {
        w->SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        screenshot(*w, "window_tab" + std::to_string(tab) + "_audiogram");
    }
    screenshot(*panel().crvGrpSpeech, "window_speech_graph");
    // Each ear's colour at its points as the graphs show them, and none where no point is.
    struct Place {
        // One place to look at, in the graph's own units; the transform turns x and y into pixels
        // of the widget named in shownBy. The last field tells whether the colour is expected
        // there.
        const char* what;
        QWidget* shownBy;
        const graphics::GraphTransform* t;
        double x, y;
        Hue hue;
        bool drawn;
    };
    const auto& right = graph(graphics::CrvGrpR)->surface().transform();
    const auto& left = graph(graphics::CrvGrpL)->surface().transform();
    const auto& sp = panel().graphics().speechSurface()->transform();
    auto fx = [](int16_t f) { return graphics::xOfFrequency(3175, f); };
    // The values follow from the entries: right bone at 3000 Hz is row 7, 60 - 10 = 50 dB. On the
    // speech graph x is twice the level and y runs downwards from 100, so 70 % at 50 dB lies at
    // (100, 30). The places marked false keep the test honest: they would fail if the background
    // or the scale lines passed for a curve.
    const Place places[] = {
        {"right air 1000 Hz 40 dB", graph(graphics::CrvGrpR), &right, fx(1000), 40, Hue::Red, true},
        {"right bone 3000 Hz 50 dB", graph(graphics::CrvGrpR), &right, fx(3000), 50, Hue::Red, true},
        {"right graph 125 Hz 110 dB", graph(graphics::CrvGrpR), &right, fx(125), 110, Hue::Red, false},
        {"left air 1000 Hz 30 dB", graph(graphics::CrvGrpL), &left, fx(1000), 30, Hue::Blue, true},
        {"left graph 125 Hz 110 dB", graph(graphics::CrvGrpL), &left, fx(125), 110, Hue::Blue, false},
        {"speech right 50 dB 70 %", panel().crvGrpSpeech, &sp, 2 * 50, 100 - 70, Hue::Red, true},
        {"speech left 50 dB 60 %", panel().crvGrpSpeech, &sp, 2 * 50, 100 - 60, Hue::Blue, true},
        {"speech 10 dB 0 %", panel().crvGrpSpeech, &sp, 2 * 10, 100 - 0, Hue::Red, false},
    };
    // Each graph is grabbed while its tab is the current one and after events have run, so that
    // pending layout and painting are done.
    w->SSTab1->setCurrentIndex(0);
    QApplication::processEvents();
    const QImage shownR = graph(graphics::CrvGrpR)->grab().toImage();
    const QImage shownL = graph(graphics::CrvGrpL)->grab().toImage();
    w->SSTab1->setCurrentIndex(4);
    QApplication::processEvents();
    const QImage shownSpeech = panel().crvGrpSpeech->grab().toImage();
    for (const Place& p : places) {
        const QImage& img = p.shownBy == panel().crvGrpSpeech ? shownSpeech : p.shownBy == graph(graphics::CrvGrpR) ? shownR : shownL;
        EXPECT_EQ(showsHue(img, QPoint(p.t->ipx(p.x), p.t->ipy(p.y)), p.hue), p.drawn) << p.what;
    }
    // The entries are a local of this test, while the window lives until the fixture is destroyed,
    // so the panel must not be left with their address.
    panel().setSpeechEntries(nullptr);
}

TEST_F(Graphs, APressReachesThePointStoreOfItsEar) {
    std::vector<std::string> stored;
    // Each call is kept as one string, so a single comparison checks the number of calls and all
    // three arguments.
    panel().onStoreMeasuredPoint = [&](int16_t index, const std::string& level, int32_t& ear) {
        stored.push_back(std::to_string(index) + " '" + level + "' " + std::to_string(ear));
    };
    auto* g = graph(graphics::CrvGrpR);
    const auto& t = g->surface().transform();
    // The click position comes from the same transform that draws the curves. The index handed on
    // is not the grid row: 2000 Hz arrives as 7, while row 7 of the grids is 3000 Hz.
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(t.ipx(graphics::xOfFrequency(3175, 2000)), t.ipy(35)));
    EXPECT_EQ(stored, (std::vector<std::string>{"7 '35' 0"}));
    EXPECT_EQ(w->cmbAmpR->currentText().toStdString(), "35 dB");
    EXPECT_EQ(w->grids().getModifiedFlag(), -1);
}

TEST_F(Graphs, TheBoxesDriveTheSelectionAndTheSendMenu) {
    w->CrvLblL[2]->click(); // untick
    w->CrvLblL[2]->click(); // tick again: the user's choice of bone for the left ear
    // Index 1 is the left ear, and the value is the index of the box that was clicked.
    EXPECT_EQ(w->grids().currentCurveType[1], 2);
    EXPECT_TRUE(panel().CrShp[8]->isVisibleTo(w.get()));
    EXPECT_FALSE(panel().CrShp[6]->isVisibleTo(w.get()));
    QTest::mousePress(w->CrvLblR[1], Qt::RightButton);
    EXPECT_EQ(panel().mnuSendAudiogram->text().toStdString(), "Send right ear UCL audiogram to the analyzer");
    EXPECT_EQ(panel().graphics().send.sendAudiogramCurve, 1);
    // The press leaves the menu open; an open popup would take the mouse input of whatever comes
    // next.
    panel().mnuSendCurves->hide();
}

// One ear's box unticked, the other's left ticked: only that ear's graphs drop the curve.
TEST_F(Graphs, AnEarsBoxHidesTheCurveOfThatEarOnly) {
    fillAudiogram();
    // At 125 Hz only Air HTL has points: right 15 dB, left 10 dB.
    auto shown = [&](graphics::GraphId g, int tab, bool right) {
        // The transform is read and the graph grabbed after the tab has changed and events have
        // run, so the point is looked for in the graph as it stands on its tab.
        w->SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        const auto& t = graph(g)->surface().transform();
        const QPoint at(t.ipx(graphics::xOfFrequency(3175, 125)), t.ipy(right ? 15 : 10));
        return showsHue(graph(g)->grab().toImage(), at, right ? Hue::Red : Hue::Blue);
    };
    using namespace graphics;
    struct Graph {
        GraphId id;
        int tab;
        bool right;
    };
    // The loop below tells the sets apart by their array address and takes two graphs from each,
    // so each array has to keep two entries.
    const Graph tax[] = {{CrvGrpR, 0, true}, {CrvGrpL, 0, false}}, vorp[] = {{crvGrpVORP_R, 6, true}, {crvGrpVORP_L, 6, false}},
                mq7[] = {{crvGrpRmq7, 5, true}, {CrvGrpLmq7, 5, false}};
    // A box's Click chooses its curve type and may tick it again: the box is unticked as a
    // session's load sets it, with its events held, and the graphs drawn again.
    struct Case {
        const char* name;
        QCheckBox* box;
        bool right;
        bool mq7;
    };
    const Case cases[] = {{"right TAX box", w->CrvLblR[0], true, false},
                          {"left TAX box", w->CrvLblL[0], false, false},
                          {"right MQ7 box", w->CrvLblMQ7R[0], true, true},
                          {"left MQ7 box", w->CrvLblMQ7L[0], false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round relies on all boxes being ticked at its start, which is why the round before
        // ticks its box again at its end.
        ASSERT_TRUE(k.box->isChecked());
        {
            const QSignalBlocker hold(k.box);
            k.box->setChecked(false);
        }
        // With the box's signals held nothing redraws by itself, so the call is made here.
        panel().graphics().displayAudioSessionCurves();
        // The TAX boxes serve the TAX and VORP graphs, the MQ7 boxes the MQ7 graphs.
        for (const auto* set : {tax, vorp, mq7})
            for (int i = 0; i < 2; ++i) {
                const Graph& g = set[i];
                // A graph loses its curve when the box serves its set and its ear. The left TAX
                // box blanks CrvGrpL and crvGrpVORP_L at 125 Hz, while the right graphs and both
                // MQ7 graphs still show their point.
                const bool served = (set == mq7) == k.mq7;
                EXPECT_EQ(shown(g.id, g.tab, g.right), !(served && g.right == k.right)) << int(g.id);
            }
        // No redraw follows the ticking, as the next round draws after it has unticked its own
        // box.
        const QSignalBlocker hold(k.box);
        k.box->setChecked(true);
    }
}

TEST_F(Graphs, MenusAndMq7LevelLists) {
    EXPECT_EQ(panel().mnuRightClickOnGraph->title().toStdString(), "Right Click On Graph");
    std::vector<std::string> captions;
    // Separators are listed as "-", so the comparison also fixes where the menu is divided.
    for (QAction* a : panel().mnuRightClickOnGraph->actions()) captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Insert Unmasked", "Insert No Response", "Insert Masked",
                                                  "Insert Masked No Response", "-", "Delete Point", "Delete Curve",
                                                  "Delete All Curves"}));
    EXPECT_EQ(panel().mnuSendCurves->title().toStdString(), "Send Curves");
    EXPECT_EQ(panel().mnuSendAllAudiograms->text().toStdString(), "Send All Audiograms To Analyzer");
    // The MQ7 level lists as the load's refill leaves them: the levels at 30 dB.
    ASSERT_EQ(panel().cmbAmpMQ7L->count(), 25);
    // The list runs from -10 dB in steps of 5, and an item's data is ten times its level: item 24
    // is -10 + 24 * 5 = 110 dB with data 1100, and the chosen 300 is 30 dB.
    EXPECT_EQ(panel().cmbAmpMQ7L->itemText(0).toStdString(), "-10 dB");
    EXPECT_EQ(panel().cmbAmpMQ7R->itemData(24).toInt(), 1100);
    EXPECT_EQ(panel().cmbAmpMQ7R->currentData().toInt(), 300);
    // A right press with the setting off pops the graph menu for its ear.
    auto* g = graph(graphics::CrvGrpLmq7);
    QTest::mousePress(g, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(panel().graphMenuEar(), 1);
    EXPECT_TRUE(panel().mnuRightClickOnGraph->isVisible());
    panel().mnuRightClickOnGraph->hide();
    // Completes the press once the menu is gone, so that no button counts as held down afterwards.
    QTest::mouseRelease(g, Qt::RightButton, {}, QPoint(100, 100));
}
