// Typing "45" and Enter into a cell of the right-ear grid of the main window over a full
// audiogram, from the first key event until the cell holds 45, its graphs are drawn again
// (each edited key redraws them, as the user sees it) and the grid is repainted. Against: the
// same keys into a bare QTableView whose model cell is edited in place (no editor widget),
// each edited key followed by a bare QPainter drawing of the same lines and symbol pictures on
// images of the graphs' sizes, and the view repainted. Offscreen, after a warm-up; the
// counter "ratio" is the window's median time over the bare one's, measured in the same run.
#include "app/graphics_adapter.h"
#include "app/instrument_link.h"
#include "app/listening_adapter.h"
#include "app/noah_session.h"
#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"

#include "graphics/geometry.h"
#include "graphics/painting.h"
#include "graphics/scales.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace gfx = zam::graphics;
namespace ag = zam::audiogram;

// The real graphics, counting the redraws the entry asks for.
struct CountingGraphics : zam::app::GraphicsAdapter {
    int redraws = 0;
    void displayAudioSessionCurves() override {
        ++redraws;
        GraphicsAdapter::displayAudioSessionCurves();
    }
};

void key(QObject* to, int k, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// Every curve type at every frequency of both ears, masked, no-response and coinciding points.
void fillAudiogram(ag::AudiogramDataGrids& grids) {
    for (int r = 0; r <= 12; ++r) {
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2}) {
            g->setTextMatrix(r, 1, r % 4 == 3 ? "*" + std::to_string(20 + 5 * r) : std::to_string(20 + 5 * r));
            g->setTextMatrix(r, 2, r % 2 ? "40" : "");
            g->setTextMatrix(r, 3, std::to_string(90 + (r % 5) * 5));
            g->setTextMatrix(r, 4, std::to_string(20 + 5 * r - (r % 3 ? 0 : 10)));
            g->setTextMatrix(r, 5, r % 3 ? "" : "50");
        }
    }
}

// The same drawing as the window's graphs, as plain lines and pictures on plain images.
struct BareGraphs {
    struct Graph {
        QImage image;
        QColor back;
        std::vector<gfx::GraphLine> lines;
        std::vector<std::pair<const QImage*, QPoint>> pictures;
        gfx::GraphTransform transform;
    };
    std::vector<Graph> graphs;

    // Takes the primitives of the window's current audiogram, as its graphics draw them.
    explicit BareGraphs(zam::window::frmvelaud& w) {
        auto& panel = w.graphsPanel();
        auto& graphics = panel.graphics();
        const bool symbols = zam::host::audiometerSettings.showGraphSymbols;
        for (const auto pair : {gfx::GraphPair::TAX, gfx::GraphPair::MQ7, gfx::GraphPair::VORP}) {
            for (const int32_t ear : {ag::kLeftEar, ag::kRightEar}) {
                gfx::PictureSurface* s = graphics.surface(gfx::graphOf(pair, ear));
                if (!s) continue;
                Graph g{QImage(s->image().size(), s->image().format()), gfx::toQColor(s->backColor()),
                        gfx::audiogramBackgroundLines(s->scaleWidthW(), s->foreColor(),
                                                      zam::host::audiometerSettings.showGraphLines),
                        {}, s->transform()};
                const auto boxes = pair == gfx::GraphPair::MQ7 ? gfx::BoxSet::MQ7 : gfx::BoxSet::TAX;
                for (int16_t type = 0; type < (pair == gfx::GraphPair::MQ7 ? 2 : 6); ++type) {
                    if (!panel.curveBoxValue(boxes, ear, type)) continue;
                    const auto curve = gfx::curveDrawing(w.grids(), ear, type, s->scaleWidthW(),
                                                         panel.curveBoxColor(boxes, ear, type), symbols,
                                                         zam::host::symbolPictures, &graphics.overlapMap(ear).slot[type]);
                    g.lines.insert(g.lines.end(), curve.segments.begin(), curve.segments.end());
                    for (const auto& p : curve.points) {
                        const QImage* pic = graphics.pictures().get(p.picture);
                        if (!pic) continue;
                        const auto& t = g.transform;
                        if (auto at = gfx::symbolTopLeft({t.ipx(p.x), t.ipy(p.y)}, pic->width(), pic->height(), p.slot))
                            g.pictures.push_back({pic, QPoint(at->x, at->y)});
                    }
                }
                graphs.push_back(std::move(g));
            }
        }
    }

    void draw() {
        for (Graph& g : graphs) {
            g.image.fill(g.back);
            QPainter p(&g.image);
            const auto& t = g.transform;
            for (const auto& l : g.lines) {
                QPen pen(gfx::toQColor(l.color));
                pen.setWidth(l.width);
                pen.setCosmetic(true);
                if (l.dotted) pen.setDashPattern({1.0, 1.0});
                p.setPen(pen);
                p.drawLine(QPoint(t.ipx(l.x1), t.ipy(l.y1)), QPoint(t.ipx(l.x2), t.ipy(l.y2)));
            }
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            for (const auto& [pic, at] : g.pictures) p.drawImage(at, *pic);
        }
    }
};

// A table whose keys edit the current cell of its model in place: a digit replaces the cell
// on the first key and appends after, Enter moves down.
class InPlaceTable : public QTableView {
public:
    std::function<void()> afterEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QModelIndex at = currentIndex();
        if (e->key() == Qt::Key_Return) {
            setCurrentIndex(model()->index(at.row() + 1, at.column()));
            fresh_ = true;
            return;
        }
        const QString before = fresh_ ? QString() : model()->data(at).toString();
        model()->setData(at, before + e->text());
        fresh_ = false;
        if (afterEdit) afterEdit();
    }

private:
    bool fresh_ = true;
};

constexpr int kRow = 2, kCol = 1;

// One entry into the window's grid; seconds from the first key until the result.
double typeIntoWindow(zam::window::frmvelaud& w, CountingGraphics& graphics, const std::string& before) {
    auto& grid = w.grids().CrvGrid2;
    grid.setCurrentCell(kRow + 1, kCol);
    grid.setCurrentCell(kRow, kCol); // a new entry, as after a click
    graphics.redraws = 0;
    QWidget* view = w.CrvGrid2View;
    const auto t0 = Clock::now();
    key(view, Qt::Key_4, "4");
    key(view, Qt::Key_5, "5");
    key(view, Qt::Key_Return, "\r");
    QApplication::processEvents(); // the grid's repaint
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (grid.TextMatrix(kRow, kCol) != "45" || graphics.redraws != 2) {
        fprintf(stderr, "window: '%s' after %d redraws\n", grid.TextMatrix(kRow, kCol).c_str(), graphics.redraws);
        std::abort();
    }
    grid.setTextMatrix(kRow, kCol, before);
    return s;
}

// The same keys into the bare table, each edit drawn.
double typeIntoTable(InPlaceTable& view, QStandardItemModel& model, const QString& before) {
    const QModelIndex cell = model.index(kRow, kCol);
    view.setCurrentIndex(cell);
    const auto t0 = Clock::now();
    key(&view, Qt::Key_4, "4");
    key(&view, Qt::Key_5, "5");
    key(&view, Qt::Key_Return, "\r");
    QApplication::processEvents(); // the view's repaint
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (model.data(cell).toString() != "45") {
        fprintf(stderr, "table: '%s'\n", model.data(cell).toString().toStdString().c_str());
        std::abort();
    }
    model.setData(cell, before);
    QApplication::processEvents();
    return s;
}

void BM_GridEntry(benchmark::State& state) {
    zam::ui::ScriptedUi doubles;
    zam::testing::TempDir dir;
    std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
    setenv("ZAM_HOME", dir.path().c_str(), 1);
    zam::host::setModulePaths();
    zam::host::ProjectLOAD();
    zam::host::readInitializationFile();
    zam::host::audiometerSettings.checkConnectionAtStart = false;
    zam::host::audiometerSettings.showGraphLines = zam::host::audiometerSettings.showGraphSymbols = true;

    zam::app::InstrumentLink link;
    zam::app::NoahSessionAdapter noah;
    CountingGraphics graphics;
    zam::app::ListeningAdapter listening{noah};
    zam::window::frmvelaud w({link, noah, graphics, listening});
    w.Form_Load();
    w.Timer1.stop();
    fillAudiogram(w.grids());
    w.SSTab1->setCurrentIndex(1);
    w.show();
    graphics.displayAudioSessionCurves(); // also loads the pictures once
    QApplication::processEvents();

    const std::string before = w.grids().CrvGrid2.TextMatrix(kRow, kCol);
    // The bare drawing of the audiogram as the entry leaves it.
    w.grids().CrvGrid2.setTextMatrix(kRow, kCol, "45");
    graphics.displayAudioSessionCurves();
    BareGraphs bare(w);
    size_t lines = 0, pictures = 0;
    for (const auto& g : bare.graphs) lines += g.lines.size(), pictures += g.pictures.size();
    if (bare.graphs.size() != 6 || pictures == 0) {
        fprintf(stderr, "bare drawing: %zu graphs, %zu pictures\n", bare.graphs.size(), pictures);
        std::abort();
    }
    state.counters["lines"] = double(lines);
    state.counters["pictures"] = double(pictures);
    w.grids().CrvGrid2.setTextMatrix(kRow, kCol, before);

    const auto& g2 = w.grids().CrvGrid2;
    QStandardItemModel model(g2.Rows(), g2.Cols());
    for (int r = 0; r < g2.Rows(); ++r)
        for (int c = 0; c < g2.Cols(); ++c) model.setData(model.index(r, c), QString::fromStdString(g2.TextMatrix(r, c)));
    InPlaceTable table;
    table.setModel(&model);
    table.afterEdit = [&] { bare.draw(); };
    table.resize(w.CrvGrid2View->size());
    table.show();
    QApplication::processEvents();

    const QString bareBefore = QString::fromStdString(before);
    for (int i = 0; i < 100; ++i) {
        typeIntoWindow(w, graphics, before);
        typeIntoTable(table, model, bareBefore);
    }
    std::vector<double> window, plain;
    for (auto _ : state) {
        window.push_back(typeIntoWindow(w, graphics, before));
        plain.push_back(typeIntoTable(table, model, bareBefore));
    }
    // Medians: on a shared machine an entry that another process delayed does not weigh in.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double mod = median(window), bar = median(plain);
    state.counters["window_us"] = benchmark::Counter(mod * 1e6);
    state.counters["bare_us"] = benchmark::Counter(bar * 1e6);
    state.counters["ratio"] = benchmark::Counter(mod / bar);
    w.hide();
    unsetenv("ZAM_HOME");
}

} // namespace

BENCHMARK(BM_GridEntry)->Iterations(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
