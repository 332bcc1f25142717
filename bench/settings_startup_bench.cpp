// The settings part of the module's start-up: a first start in a module folder with its
// pictures but no settings file (every default section written, every setting read) and a later
// start (every setting read). The floor of a later start is one parse of the settings file; the
// floor of a first start is that parse and one plain write of the same file, made as the
// settings layer makes its writes (a temporary file beside it, flushed and renamed over it, and
// the folder flushed). Counters give the ratios of one run.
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The whole text written beside the file, flushed, renamed over it, and the folder flushed.
bool writePlainly(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ok = ::fsync(dir) == 0 && ok;
        ::close(dir);
    }
    return ok;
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

        std::string text;
        parse += secondsOf([&] {
            text = readText(ini);
            benchmark::DoNotOptimize(zam::profile::Document::parse(text));
        });
        write += secondsOf([&] {
            if (!writePlainly(ini, text)) state.SkipWithError("the plain write failed");
        });
        ++n;
    }
    unsetenv("ZAM_HOME");
    const auto us = [n](double s) { return s / static_cast<double>(n) * 1e6; };
    state.counters["first_start_us"] = us(first);
    state.counters["later_start_us"] = us(later);
    state.counters["parse_us"] = us(parse);
    state.counters["write_us"] = us(write);
    state.counters["later_per_parse"] = later / parse;
    state.counters["first_per_parse_and_write"] = first / (parse + write);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(ini));
}
BENCHMARK(BM_SettingsStartUp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
