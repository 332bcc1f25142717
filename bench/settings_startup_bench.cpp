// The settings part of the module's start-up: a first start in a module folder with its
// pictures but no settings file (every default section written, every setting read) and a later
// start (every setting read), each against one parse and one write of the same settings file.
// Counters give the ratios of one run.
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "profile/profile.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host = zam::host;

namespace {

using Clock = std::chrono::steady_clock;

void startUp() {
    (void)host::getReportParameters();
    host::ProjectLOAD();
    host::readInitializationFile();
    host::GetDSLEnvironment();
}

double secondsOf(auto&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_SettingsStartUp(benchmark::State& state) {
    zam::ui::ScriptedUi doubles;
    zam::testing::TempDir dir;
    setenv("ZAM_HOME", dir.path().c_str(), 1);
    host::setModulePaths();
    std::filesystem::copy(ZAM_PICTURES_DIR, dir.path() / "Pictures", std::filesystem::copy_options::recursive);
    const std::string ini = host::iniFilePath;
    double first = 0, later = 0, parse = 0, write = 0;
    int64_t n = 0;
    for (auto _ : state) {
        std::filesystem::remove(ini);
        zam::profile::forget(ini);
        first += secondsOf(startUp);

        zam::profile::forget(ini); // as a new process would find it
        later += secondsOf(startUp);

        parse += secondsOf([&] { benchmark::DoNotOptimize(zam::profile::Document::parse(readText(ini))); });
        write += secondsOf([&] { zam::profile::writeString(ini, "Audiometric", "Show Graph Lines", "True"); });
        ++n;
    }
    unsetenv("ZAM_HOME");
    const auto us = [n](double s) { return s / static_cast<double>(n) * 1e6; };
    state.counters["first_start_us"] = us(first);
    state.counters["later_start_us"] = us(later);
    state.counters["parse_us"] = us(parse);
    state.counters["write_us"] = us(write);
    state.counters["later_per_parse"] = later / parse;
    state.counters["first_per_parse"] = first / parse;
    state.counters["first_per_write"] = first / write;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(ini));
}
BENCHMARK(BM_SettingsStartUp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
