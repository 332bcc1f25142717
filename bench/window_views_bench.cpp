// Switching views and relayout of frmvelaud, against the same on a plain-Qt copy of the window
// (plain_window.h: the same widget tree in stock Qt widgets, read from the loaded window).
// Views: the seven views cycled with a short audiogram and no audiometer, each switch timed
// until its events and painting are done, against the copy's tab widget cycled the same way.
// Relayout: a resize into and out of scroll mode, against the copy resized the same way with
// its scroll panels, pages and scroll bars set to the rectangles the window's layout gave them,
// each until its events are done. Offscreen, after a warm-up; counters give the medians and
// their ratios of one run.
#include "module_window.h"
#include "plain_window.h"

#include "window/graphs_panel.h"
#include "window/main_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QApplication& application() { return zam::bench::application("window_views_bench"); }

using zam::bench::settle;

// The window with a short audiogram, shown.
struct Module : zam::bench::ModuleWindow {
    Module() : ModuleWindow("window_views_bench") {
        w->grids().CrvGrid2.setTextMatrix(2, 1, "20");
        w->grids().CrvGrid2.setTextMatrix(4, 1, "35");
        w->grids().CrvGrid1.setTextMatrix(4, 1, "30");
        w->show();
        settle(*w);
        // Every view shown once, as a user going through them sees each: a page out of sight
        // is laid out when it first comes into sight, and the copy reads each as laid out (a
        // page never shown would be copied at its first 100 by 30 pixels).
        for (int tab = 1; tab <= 7; ++tab) {
            w->selectTab(int16_t(tab % 7));
            settle(*w);
        }
    }
};

// The plain-Qt copy of the loaded window, shown.
struct Plain {
    zam::bench::PlainMap map;
    std::unique_ptr<QMainWindow> w;
    QTabWidget* tabs = nullptr;
    explicit Plain(zam::window::frmvelaud& module) {
        w = zam::bench::buildPlainWindow(zam::bench::readWindow(module), map);
        tabs = static_cast<QTabWidget*>(map.at(module.SSTab1));
        w->show();
        settle(*w);
    }
};

// Medians: on a shared machine a pass that another process delayed does not weigh in.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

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
    auto& w = *m.w;
    Plain b(w);
    auto selectModule = [&](int t) { w.selectTab(int16_t(t)); };
    auto selectPlain = [&](int t) { b.tabs->setCurrentIndex(t); };
    cycle(*w.SSTab1, w, selectModule); // warm-up
    cycle(*b.tabs, *b.w, selectPlain);
    std::vector<double> module, plain; // a cycle of seven switches each
    for (auto _ : state) {
        module.push_back(cycle(*w.SSTab1, w, selectModule));
        plain.push_back(cycle(*b.tabs, *b.w, selectPlain));
    }
    const double mod = median(module), bar = median(plain);
    state.counters["module_switch_ms"] = mod / 7 * 1e3;
    state.counters["plain_switch_ms"] = bar / 7 * 1e3;
    state.counters["module_per_plain"] = mod / bar;
}
BENCHMARK(BM_ViewSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Relayout(benchmark::State& state) {
    application();
    Module m;
    auto& w = *m.w;
    auto& c = w.commands();
    Plain b(w);
    // The rectangles and shown states the layout gives in and out of scroll mode, for the copy.
    struct Place {
        QWidget* copy;
        QRect rect;
        bool shown;
    };
    std::vector<Place> big, small;
    auto record = [&](std::vector<Place>& into) {
        into.clear();
        for (int i = 0; i < 7; ++i)
            for (QWidget* x : {c.scrollPanel[i], static_cast<QWidget*>(c.FlatScrollBarH[i]),
                               static_cast<QWidget*>(c.FlatScrollBarV[i]), c.TabFrame1[i]})
                into.push_back({b.map.at(x), x->geometry(), !x->isHidden()});
    };
    auto module = [&](QSize size) {
        const auto t0 = Clock::now();
        w.resize(size); // its resize event runs arrangeWindowLayout
        QApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto plain = [&](QSize size, const std::vector<Place>& places) {
        const auto t0 = Clock::now();
        b.w->resize(size);
        for (const Place& p : places) {
            p.copy->setGeometry(p.rect);
            p.copy->setVisible(p.shown);
        }
        QApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const QSize large(1200, 860), scroll(700, 500);
    module(scroll);
    record(small);
    module(large);
    record(big);
    std::vector<double> modules, plains; // into and out of scroll mode each
    for (auto _ : state) {
        modules.push_back(module(scroll) + module(large));
        plains.push_back(plain(scroll, small) + plain(large, big));
    }
    const double mod = median(modules), bar = median(plains);
    state.counters["module_relayout_ms"] = mod / 2 * 1e3;
    state.counters["plain_relayout_ms"] = bar / 2 * 1e3;
    state.counters["module_per_plain"] = mod / bar;
}
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
