#pragma once
// The set-up the window benchmarks share: their Qt application, the module's main window loaded
// as at a start in a module folder of its own, and for the panel benchmarks a simulated
// audiometer on COM1. Each benchmark adds what its own figures need.
#include "app/app_seams.h"

#include "window/frmvelaud.h"

#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "korva/sim/simulator.h"
#include "link/ports.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zam::bench {

// The benchmark's Qt application named `name`, offscreen unless QT_QPA_PLATFORM says otherwise;
// made at the first call.
inline QApplication& application(const char* name) {
    static std::string argv0 = name;
    static int argc = 1;
    static char* argv[] = {argv0.data(), nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The pending events run, posted ones first (the panels' changes, their painting among them).
inline void settle() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

// What `w` shows now: the pending events run, then one paint.
inline void settle(QWidget& w) {
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.grab());
}

// The main window, made and loaded as at a start in a temporary module folder (ZAM_HOME) that
// holds the build's pictures, with no connection check at the start. `configure` runs once the
// settings file is read, before the window is made.
struct ModuleWindow {
    ui::ScriptedUi doubles;
    testing::TempDir home;
    app::AppSeams seams;
    std::unique_ptr<window::frmvelaud> w;

    explicit ModuleWindow(const char* name, const std::function<void()>& configure = {}) {
        application(name);
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, home / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        host::setModulePaths();
        host::ProjectLOAD();
        host::readInitializationFile();
        host::audiometerSettings.checkConnectionAtStart = false;
        if (configure) configure();
        w = std::make_unique<window::frmvelaud>(seams.seams());
        w->Form_Load();
        w->Timer1.stop();
    }
    // Unloads the window, once; the destructor does it when no one did before.
    void close() {
        if (!w) return;
        w->Unload();
        w.reset();
        unsetenv("ZAM_HOME");
    }
    ~ModuleWindow() { close(); }
    ModuleWindow(const ModuleWindow&) = delete;
    ModuleWindow& operator=(const ModuleWindow&) = delete;
};

// A simulated instrument on COM1, its device in `deviceDir`, at `baud`, polling every 20 ms.
inline std::unique_ptr<korva::sim::Simulator> simulatorOnCom1(const std::filesystem::path& deviceDir, int baud) {
    korva::sim::Config c;
    c.portIndex = 0;
    c.deviceDir = deviceDir;
    c.baud = baud;
    c.pollInterval = std::chrono::milliseconds(20);
    return std::make_unique<korva::sim::Simulator>(c);
}

// The module's audiometer on COM1, of `type`, at `baud`: whether its port opened.
inline bool openAudiometerOnCom1(int16_t type, int baud) {
    host::audiometerBaudRates[0] = baud;
    host::instrumentPorts.audiometerPort = 0;
    host::instrumentPorts.audiometerType = type;
    return link::openAudiometerPort(0, false) == 0;
}

} // namespace zam::bench
