// The module program's start as Noah starts it: the store opened, the module registered, the
// document initialised and frmvelaud loaded, shown and painted once; against a plain-Qt
// program of the same widget tree (plain_window.h, read from the started window, so it
// follows the window as controls are added) built, shown and painted the same way.
// Offscreen, after a warm-up. The later start finds the settings file and the store in place;
// the first start finds no settings file. Counters give the medians and their ratios of one
// run and the window's controls by kind.
#include "app/document.h"
#include "app/app_seams.h"
#include "plain_window.h"

#include "window/frmvelaud.h"

#include "host/noah_refs.h"
#include "host/paths.h"
#include "noah/noah.h"
#include "noahdata/session_records.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class StoreHost : public zam::app::NoahHost {
public:
    Registration createAndRegister() override {
        Registration r;
        r.server = std::make_shared<zam::noah::ModuleServer>(
            zam::noah::Config::fromEnvironment(zam::host::programFolder()));
        r.server->registerModule(zam::noahdata::moduleIdentifier, r.connection, r.action, r.other);
        return r;
    }
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "module_startup_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: it would go after the statics it relies on.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// One start: seconds from opening the store to the main window painted once. `inspect` sees
// the shown window, after the time is taken.
double startModule(const std::function<void(QMainWindow&)>& inspect = {}) {
    StoreHost noahHost;
    zam::app::AppSeams seams;
    const auto t0 = Clock::now();
    zam::app::ZAMAudiometerUDMain document(seams.seams(), noahHost);
    document.UserDocument_Initialize();
    auto* w = document.mainWindow();
    if (!w) throw std::runtime_error("the main window did not load");
    w->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w->grab());
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (inspect) inspect(*w);
    document.UserDocument_Terminate();
    // The unload hands the window to deleteLater, which this loop-less harness never reaches:
    // without this every start would leave its window among the application's widgets, and
    // each later start would walk all the earlier ones (the real module starts in a fresh process).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

// The plain-Qt copy: seconds from building it to its window painted once.
double plainWindow(const zam::bench::PlainWindowTree& tree, size_t* widgets = nullptr) {
    const auto t0 = Clock::now();
    zam::bench::PlainMap map;
    auto w = zam::bench::buildPlainWindow(tree, map);
    w->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w->grab());
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (widgets) *widgets = size_t(w->findChildren<QWidget*>().size());
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

void BM_ModuleStartUp(benchmark::State& state) {
    application();
    zam::ui::ScriptedUi doubles;
    zam::testing::TempDir dir;
    std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, dir / "Pictures");
    setenv("ZAM_HOME", dir.path().c_str(), 1);
    unsetenv("NOAH_DB");
    {
        zam::noah::Store store(dir / "noah.sqlite");
        store.createClient({1001, "Demo", "Client", {}});
        const auto s = store.createSession(1001, {});
        store.select({1001, s, std::nullopt, std::nullopt});
    }
    zam::host::setModulePaths();
    const std::string ini = zam::host::iniFilePath;
    zam::bench::PlainWindowTree tree;
    size_t moduleWidgets = 0, plainWidgets = 0;
    startModule([&](QMainWindow& w) { // warm-up
        tree = zam::bench::readWindow(w);
        moduleWidgets = size_t(w.findChildren<QWidget*>().size());
    });
    plainWindow(tree, &plainWidgets);
    std::vector<double> first, later, plain;
    for (auto _ : state) {
        std::filesystem::remove(ini);
        first.push_back(startModule());
        later.push_back(startModule());
        plain.push_back(plainWindow(tree));
    }
    unsetenv("ZAM_HOME");
    // Medians: on a shared machine a start that another process delayed does not weigh in.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double f = median(first), l = median(later), p = median(plain);
    state.counters["first_start_ms"] = f * 1e3;
    state.counters["later_start_ms"] = l * 1e3;
    state.counters["plain_window_ms"] = p * 1e3;
    state.counters["later_per_plain"] = l / p;
    state.counters["first_per_plain"] = f / p;
    state.counters["module_widgets"] = double(moduleWidgets);
    state.counters["plain_widgets"] = double(plainWidgets);
    for (const auto& [kind, count] : tree.counts) state.counters[kind] = count;
}
BENCHMARK(BM_ModuleStartUp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
