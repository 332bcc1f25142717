// The module program's start as Noah starts it: the store opened, the module registered, the
// document initialised and frmvelaud loaded, shown and painted once; against a bare window of
// the same size shown and painted the same way. Offscreen, after a warm-up. The later start
// finds the settings file and the store in place; the first start finds no settings file.
// Counters give the ratios of one run.
#include "app/document.h"
#include "app/not_built.h"

#include "window/frmvelaud.h"

#include "host/noah_refs.h"
#include "host/paths.h"
#include "noah/noah.h"
#include "noahdata/session_records.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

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

// One start: seconds from opening the store to the main window painted once.
double startModule(QSize& size) {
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
    size = w->size();
    document.UserDocument_Terminate();
    // The unload hands the window to deleteLater, which this loop-less harness never reaches:
    // without this every start would leave its window among the application's widgets, and
    // each later start would walk all the earlier ones (the real module starts in a fresh process).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

double bareWindow(QSize size) {
    const auto t0 = Clock::now();
    QMainWindow w;
    w.resize(size);
    w.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.grab());
    return std::chrono::duration<double>(Clock::now() - t0).count();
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
    QSize size;
    startModule(size); // warm-up
    bareWindow(size);
    double first = 0, later = 0, bare = 0;
    int64_t n = 0;
    for (auto _ : state) {
        std::filesystem::remove(ini);
        first += startModule(size);
        later += startModule(size);
        bare += bareWindow(size);
        ++n;
    }
    unsetenv("ZAM_HOME");
    const auto ms = [n](double s) { return s / static_cast<double>(n) * 1e3; };
    state.counters["first_start_ms"] = ms(first);
    state.counters["later_start_ms"] = ms(later);
    state.counters["bare_window_ms"] = ms(bare);
    state.counters["later_per_bare"] = later / bare;
    state.counters["first_per_bare"] = first / bare;
}
BENCHMARK(BM_ModuleStartUp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
