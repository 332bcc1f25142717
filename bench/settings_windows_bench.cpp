// Opening the settings windows (options, curve colours, About, communication setup): each is
// constructed, filled, shown and painted once, then closed, against a bare QDialog holding as
// many plain widgets of the same kinds (its lists with as many items) at the same size, opened
// the same way.
// Offscreen, after a warm-up; counters give the ratios of one run.
#include "app/comm_setup_form.h"
#include "app/settings_windows.h"
#include "module_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// Each benchmark calls this before building its windows, because Qt allows no widget without a
// QApplication.
QApplication& application() { return zam::bench::application("settings_windows_bench"); }

using zam::bench::settle;

// The main window the forms are opened on. Each benchmark declares it before calling compare, so
// it outlives the dialogs made there.
struct Module : zam::bench::ModuleWindow {
    Module() : ModuleWindow("settings_windows_bench") {}
};

// A bare dialog with a plain widget for each widget of `real`, of the same kind, its lists
// holding as many items, at the size `real` is shown at.
std::function<std::unique_ptr<QDialog>()> bareOf(QDialog& real) {
    // The size is only final once the window has been shown and laid out, so it is read after
    // settling.
    real.show();
    settle(real);
    const QSize size = real.size();
    real.hide();
    // One widget to imitate. The item count matters for combos, lists and tabs and is 0 for the
    // other kinds.
    struct Kind {
        enum { Combo, List, Tabs, Check, Radio, Line, Tool, Push, Group, Menu, Status, Label } kind;
        int items;
    };
    std::vector<Kind> kinds;
    // The search goes through all levels, so widgets on tab pages or inside frames are found too.
    // Their nesting isn't kept: the bare dialog stacks them in one column. A widget that matches
    // no branch, such as a plain container, is left out.
    for (QWidget* w : real.findChildren<QWidget*>()) {
        if (auto* c = qobject_cast<QComboBox*>(w)) kinds.push_back({Kind::Combo, c->count()});
        else if (auto* l = qobject_cast<QListWidget*>(w)) kinds.push_back({Kind::List, l->count()});
        else if (auto* t = qobject_cast<QTabWidget*>(w)) kinds.push_back({Kind::Tabs, t->count()});
        else if (qobject_cast<QCheckBox*>(w)) kinds.push_back({Kind::Check, 0});
        else if (qobject_cast<QRadioButton*>(w)) kinds.push_back({Kind::Radio, 0});
        else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) kinds.push_back({Kind::Line, 0});
        else if (qobject_cast<QToolButton*>(w) && !qobject_cast<QTabWidget*>(w->parentWidget())) kinds.push_back({Kind::Tool, 0});
        else if (qobject_cast<QPushButton*>(w)) kinds.push_back({Kind::Push, 0});
        else if (qobject_cast<QGroupBox*>(w)) kinds.push_back({Kind::Group, 0});
        else if (qobject_cast<QMenuBar*>(w)) kinds.push_back({Kind::Menu, 0});
        else if (qobject_cast<QStatusBar*>(w)) kinds.push_back({Kind::Status, 0});
        else if (qobject_cast<QLabel*>(w) && w->parentWidget() && !qobject_cast<QStatusBar*>(w->parentWidget()))
            kinds.push_back({Kind::Label, 0});
    }
    // Captures copies, not the dialog, so the factory still works after compare has destroyed the
    // sample.
    return [kinds, size] {
        auto d = std::make_unique<QDialog>();
        d->resize(size);
        // The layout belongs to the dialog and addWidget makes each widget its child, so deleting
        // the dialog frees them all.
        auto* v = new QVBoxLayout(d.get());
        for (const auto& k : kinds) {
            QWidget* w = nullptr;
            switch (k.kind) {
            case Kind::Combo: {
                auto* c = new QComboBox;
                for (int i = 0; i < k.items; ++i) c->addItem(QString::number(i), i);
                w = c;
                break;
            }
            case Kind::List: {
                auto* l = new QListWidget;
                for (int i = 0; i < k.items; ++i) l->addItem(QString::number(i));
                w = l;
                break;
            }
            case Kind::Tabs: {
                auto* t = new QTabWidget;
                // The pages are empty; what the real pages hold is in the list as entries of its
                // own.
                for (int i = 0; i < k.items; ++i) t->addTab(new QWidget, QString::number(i));
                w = t;
                break;
            }
            case Kind::Check: w = new QCheckBox("check"); break;
            case Kind::Radio: w = new QRadioButton("option"); break;
            case Kind::Line: w = new QLineEdit("50"); break;
            case Kind::Tool: w = new QToolButton; break;
            case Kind::Push: w = new QPushButton("button"); break;
            case Kind::Group: w = new QGroupBox("frame"); break;
            case Kind::Menu: w = new QMenuBar; break;
            case Kind::Status: w = new QStatusBar; break;
            case Kind::Label: w = new QLabel("label"); break;
            }
            v->addWidget(w);
        }
        return d;
    };
}

// The time to open one: made, shown, painted once, closed.
double openOnce(const std::function<std::unique_ptr<QDialog>()>& make) {
    // The clock starts before the dialog is made, and the inner block destroys it before the clock
    // stops, so construction and destruction both count. The last processEvents handles what
    // closing left queued, which would otherwise fall into the next measurement.
    const auto t0 = Clock::now();
    {
        auto d = make();
        d->show();
        settle(*d);
        d->hide();
    }
    QApplication::processEvents();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times the module's window and its bare counterpart in turn, so that a slow spell of the machine
// touches both. The sample only serves to derive the counterpart and is freed before the warm-up.
void compare(benchmark::State& state, const std::function<std::unique_ptr<QDialog>()>& make) {
    auto sample = make();
    const auto bare = bareOf(*sample);
    sample.reset();
    for (int i = 0; i < 3; ++i) openOnce(make), openOnce(bare); // warm-up
    double module = 0, plain = 0;
    for (auto _ : state) {
        module += openOnce(make);
        plain += openOnce(bare);
    }
    // The sums cover equal numbers of openings: 0.6 s over 20 iterations gives 30 ms each, and the
    // ratio needs no division.
    const double n = double(state.iterations());
    state.counters["window_ms"] = module / n * 1e3;
    state.counters["bare_ms"] = plain / n * 1e3;
    state.counters["window_per_bare"] = module / plain;
}

void BM_OptionsWindow(benchmark::State& state) {
    application();
    Module m;
    compare(state, [&] {
        auto f = std::make_unique<zam::app::AudOptionsForm>(*m.w);
        // Filling belongs in the factory for two reasons: it is timed as part of opening, and
        // bareOf counts list items on a window made here, so an unfilled one would give a bare
        // dialog with empty lists.
        f->Form_Load();
        return std::unique_ptr<QDialog>(std::move(f));
    });
}
// The reported time adds up both dialogs of an iteration; the counters keep them apart.
BENCHMARK(BM_OptionsWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CurveColorWindow(benchmark::State& state) {
    application();
    Module m;
    // Here the constructor is the whole preparation, with no separate loading call. Capturing m by
    // reference is enough, as compare is done with the factory when it returns.
    compare(state, [&] { return std::unique_ptr<QDialog>(std::make_unique<zam::app::CrvColor>(*m.w, 17)); });
}
BENCHMARK(BM_CurveColorWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AboutWindow(benchmark::State& state) {
    application();
    Module m;
    // This window takes nothing from the module, so the factory captures nothing. The module
    // window is still created, which keeps the surroundings the same as in the other benchmarks.
    compare(state, [] { return std::unique_ptr<QDialog>(std::make_unique<zam::app::AboutFrm>()); });
}
BENCHMARK(BM_AboutWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CommSetupWindow(benchmark::State& state) {
    application();
    Module m;
    compare(state, [&] {
        auto f = std::make_unique<zam::app::Ecomset>(m.w.get());
        // Called before the window is handed over, so its cost is in the window's time and the
        // bare lists get the lengths found after it.
        f->SerialPortsLoad();
        return std::unique_ptr<QDialog>(std::move(f));
    });
}
BENCHMARK(BM_CommSetupWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
