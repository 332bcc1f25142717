// Typing "45" and Enter into a cell of the right-ear grid of the main window, from the first
// key event until the cell holds 45 and the redraw was requested, against a bare QTableView
// over a QStandardItemModel of the same size with the same keys typed into its own editor and
// committed. Offscreen, after a warm-up; the counter "ratio" is the window's time over the
// bare view's, measured in the same run.
#include "app/instrument_link.h"
#include "app/not_built.h"
#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"

#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

struct RecordingGraphics : zam::app::NotBuiltGraphics {
    bool redrawRequested = false;
    void displayAudioSessionCurves() override { redrawRequested = true; }
};

void key(QObject* to, int k, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// One entry into the window's grid; seconds from the first key until the result.
double typeIntoWindow(zam::window::frmvelaud& w, RecordingGraphics& graphics) {
    auto& grid = w.grids().CrvGrid2;
    grid.setCurrentCell(3, 1);
    grid.setCurrentCell(2, 1); // a new entry, as after a click
    graphics.redrawRequested = false;
    QWidget* view = w.CrvGrid2View;
    const auto t0 = Clock::now();
    key(view, Qt::Key_4, "4");
    key(view, Qt::Key_5, "5");
    key(view, Qt::Key_Return, "\r");
    QApplication::processEvents(); // the grid's repaint
    const bool done = grid.TextMatrix(2, 1) == "45" && graphics.redrawRequested;
    if (!done) fprintf(stderr, "window: '%s' %d\n", grid.TextMatrix(2, 1).c_str(), graphics.redrawRequested);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!done) std::abort();
    grid.setTextMatrix(2, 1, "10");
    return s;
}

// The same keys into a bare table view's own editor, committed with Enter.
double typeIntoTableView(QTableView& view, QStandardItemModel& model) {
    const QModelIndex cell = model.index(2, 1);
    view.setCurrentIndex(cell);
    const auto t0 = Clock::now();
    key(&view, Qt::Key_4, "4"); // opens the editor with the key
    auto* editor = view.findChild<QLineEdit*>();
    if (!editor) fprintf(stderr, "no editor\n");
    if (!editor) std::abort();
    key(editor, Qt::Key_5, "5");
    key(editor, Qt::Key_Return, "\r");
    QApplication::processEvents(); // the delegate commits and closes the editor queued
    const bool done = model.data(cell).toString() == "45";
    if (!done) fprintf(stderr, "table: '%s'\n", model.data(cell).toString().toStdString().c_str());
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!done) std::abort();
    model.setData(cell, "10");
    QApplication::processEvents();
    return s;
}

void BM_GridEntry(benchmark::State& state) {
    zam::ui::ScriptedUi doubles;
    zam::testing::TempDir dir;
    setenv("ZAM_HOME", dir.path().c_str(), 1);
    zam::host::setModulePaths();
    zam::host::ProjectLOAD();
    zam::host::readInitializationFile();

    zam::app::InstrumentLink link;
    zam::app::NoahSessionAdapter noah;
    RecordingGraphics graphics;
    zam::app::ListeningAdapter listening{noah};
    zam::window::frmvelaud w({link, noah, graphics, listening});
    w.Form_Load();
    w.SSTab1->setCurrentIndex(1);
    w.show();

    QStandardItemModel model(14, 7);
    QTableView table;
    table.setModel(&model);
    table.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    table.resize(w.CrvGrid2View->size());
    table.show();
    QApplication::processEvents();

    for (int i = 0; i < 200; ++i) {
        typeIntoWindow(w, graphics);
        typeIntoTableView(table, model);
    }
    double window = 0, bare = 0;
    for (auto _ : state) {
        window += typeIntoWindow(w, graphics);
        bare += typeIntoTableView(table, model);
    }
    state.counters["window_us"] = benchmark::Counter(window * 1e6 / state.iterations());
    state.counters["bare_us"] = benchmark::Counter(bare * 1e6 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(window / bare);
    w.hide();
    unsetenv("ZAM_HOME");
}

} // namespace

BENCHMARK(BM_GridEntry)->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
