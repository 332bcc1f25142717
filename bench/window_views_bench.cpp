// Switching views and relayout of frmvelaud, against the same on bare widgets. Views: the seven
// views cycled with a short audiogram and no audiometer, each switch timed until its events and
// painting are done, against a bare QTabWidget of seven pages of plain children. Relayout: a
// resize into and out of scroll mode, against the bare tab window resized the same way with as
// many plain widgets set to the same rectangles, each until its events are done. Offscreen,
// after a warm-up; counters give the ratios of one run.
#include "app/not_built.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"

#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

QApplication& application() {
    static int argc = 1;
    static char name[] = "window_views_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Shows the widget's current state: events run, then one paint.
void settle(QWidget& w) {
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.grab());
}

struct Module {
    zam::ui::ScriptedUi doubles;
    zam::testing::TempDir dir;
    zam::app::AppSeams seams;
    std::unique_ptr<zam::window::frmvelaud> w;
    Module() {
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        zam::host::setModulePaths();
        zam::host::ProjectLOAD();
        zam::host::readInitializationFile();
        zam::host::audiometerSettings.checkConnectionAtStart = false;
        w = std::make_unique<zam::window::frmvelaud>(seams.seams());
        w->Form_Load();
        w->Timer1.stop();
        w->commands().screenOverride = QSize(2560, 1440);
        w->grids().CrvGrid2.setTextMatrix(2, 1, "20");
        w->grids().CrvGrid2.setTextMatrix(4, 1, "35");
        w->grids().CrvGrid1.setTextMatrix(4, 1, "30");
        w->show();
        settle(*w);
    }
    ~Module() {
        w->Unload();
        w.reset();
        unsetenv("ZAM_HOME");
    }
};

struct Bare {
    QTabWidget tabs;
    std::vector<QWidget*> plain;
    Bare() {
        for (int i = 0; i < 7; ++i) {
            auto* page = new QWidget;
            auto* l = new QVBoxLayout(page);
            for (int k = 0; k < 12; ++k) l->addWidget(k % 2 ? static_cast<QWidget*>(new QCheckBox("box")) : new QLabel("text"));
            tabs.addTab(page, QString("Tab %1").arg(i));
        }
        tabs.resize(1180, 800);
        tabs.show();
        settle(tabs);
        for (int i = 0; i < 28; ++i) {
            auto* p = new QWidget(tabs.widget(0));
            plain.push_back(p);
        }
    }
};

double cycle(QTabWidget& tabs, QWidget& top, const std::function<void(int)>& select) {
    double s = 0;
    for (int tab = 1; tab <= 7; ++tab) {
        const auto t0 = Clock::now();
        select(tab % 7);
        settle(top);
        s += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    (void)tabs;
    return s;
}

void BM_ViewSwitch(benchmark::State& state) {
    application();
    Module m;
    Bare b;
    auto& w = *m.w;
    auto selectModule = [&](int t) { w.selectTab(int16_t(t)); };
    auto selectBare = [&](int t) { b.tabs.setCurrentIndex(t); };
    cycle(*w.SSTab1, w, selectModule); // warm-up
    cycle(b.tabs, b.tabs, selectBare);
    double module = 0, bare = 0;
    for (auto _ : state) {
        module += cycle(*w.SSTab1, w, selectModule);
        bare += cycle(b.tabs, b.tabs, selectBare);
    }
    const double n = double(state.iterations()) * 7;
    state.counters["module_switch_ms"] = module / n * 1e3;
    state.counters["bare_switch_ms"] = bare / n * 1e3;
    state.counters["module_per_bare"] = module / bare;
}
BENCHMARK(BM_ViewSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Relayout(benchmark::State& state) {
    application();
    Module m;
    Bare b;
    auto& w = *m.w;
    auto& c = w.commands();
    // The rectangles the layout gives in and out of scroll mode, for the bare case.
    std::vector<QRect> big, small;
    auto record = [&](std::vector<QRect>& into) {
        into.clear();
        for (int i = 0; i < 7; ++i) {
            into.push_back(c.scrollPanel[i]->geometry());
            into.push_back(c.FlatScrollBarH[i]->geometry());
            into.push_back(c.FlatScrollBarV[i]->geometry());
            into.push_back(c.TabFrame1[i]->geometry());
        }
    };
    auto module = [&](QSize size) {
        const auto t0 = Clock::now();
        w.resize(size); // its resize event runs arrangeWindowLayout
        QApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto bare = [&](QSize size, const std::vector<QRect>& rects) {
        const auto t0 = Clock::now();
        b.tabs.resize(size);
        for (size_t k = 0; k < rects.size(); ++k) b.plain[k]->setGeometry(rects[k]);
        QApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const QSize large(1200, 860), scroll(700, 500);
    module(scroll);
    record(small);
    module(large);
    record(big);
    double mod = 0, bar = 0;
    for (auto _ : state) {
        mod += module(scroll) + module(large);
        bar += bare(scroll, small) + bare(large, big);
    }
    const double n = double(state.iterations()) * 2;
    state.counters["module_relayout_ms"] = mod / n * 1e3;
    state.counters["bare_relayout_ms"] = bar / n * 1e3;
    state.counters["module_per_bare"] = mod / bar;
}
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
