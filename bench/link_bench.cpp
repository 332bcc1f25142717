// The serial link library against the simulator over a pty (pacing on):
// one 100-word exchange per baud and mode, the CPU of an idle open port, the
// automatic baud search, and an open that waits on a silent port.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "korva/sim/simulator.h"
#include "testing/temp_dir.h"
#include "vostcom/vostcom.h"

namespace {

using Clock = std::chrono::steady_clock;
using korva::sim::Mode;

struct Library {
    void* h = ::dlopen(VOSTCOM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (h) ::dlclose(h);
    }
    template <class F>
    F fn(const char* name) const { return reinterpret_cast<F>(::dlsym(h, name)); }
};

struct Api {
    Library lib;
    decltype(&OpenPort) openPort = lib.fn<decltype(&OpenPort)>("OpenPort");
    decltype(&ClosePort) closePort = lib.fn<decltype(&ClosePort)>("ClosePort");
    decltype(&SendReady) sendReady = lib.fn<decltype(&SendReady)>("SendReady");
    decltype(&SendCmdArray) sendCmdArray = lib.fn<decltype(&SendCmdArray)>("SendCmdArray");
    decltype(&RspReady) rspReady = lib.fn<decltype(&RspReady)>("RspReady");
    decltype(&GetRspArray) getRspArray = lib.fn<decltype(&GetRspArray)>("GetRspArray");
    decltype(&CallPellar) callPellar = lib.fn<decltype(&CallPellar)>("CallPellar");
};

struct Bench {
    zam::testing::TempDir dir;
    Bench() { ::setenv("VOSTCOM_DEVICE_DIR", dir.path().c_str(), 1); }
    korva::sim::Config config(Mode mode, int baud) const {
        korva::sim::Config c;
        c.deviceDir = dir.path();
        c.mode = mode;
        c.baud = baud;
        c.pollInterval = std::chrono::milliseconds(20);
        return c;
    }
};

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The value below which the share q of the sorted values lies.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void waitSendReady(Api& api) {
    while (api.sendReady(0, nullptr) == VOSTCOM_NOT_YET) std::this_thread::yield();
}

// One 100-word echo per iteration, timed in microseconds on the steady clock
// that the simulator's thread stamps too. The exchange starts when the command
// is loaded, or in checksum mode when the poll it waits for has gone out; the
// wire time is the command and the answer at ten bits a byte. Each exchange is
// split at the simulator's stamps: the driver's reaction (start to the first
// command byte on the line), the simulator's (the command's last byte in to the
// answer's last byte out, less the answer's wire time) and the driver's tail
// (the answer's last byte out to the caller seeing the response).
void BM_Exchange100Words(benchmark::State& state) {
    const Mode mode = state.range(0) ? Mode::Crc : Mode::Checksum;
    const int baud = static_cast<int>(state.range(1));
    Bench b;
    korva::sim::Config c = b.config(mode, baud);
    if (mode == Mode::Crc) c.pollInterval = std::chrono::hours(1);  // no poll crosses a frame sent unasked
    korva::sim::Simulator sim(c);
    sim.waitForPolls(1, std::chrono::seconds(2));  // the first poll is discarded by the open
    Api api;
    const int flags = mode == Mode::Crc ? VOSTCOM_CRC_MODE : VOSTCOM_WAIT_FOR_POLL;
    if (api.openPort(0, flags, baud, nullptr) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<int16_t> cmd(VOSTCOM_RECORD_WORDS, 0), rsp(VOSTCOM_RECORD_WORDS, 0);
    cmd[0] = 33;
    cmd[1] = 100;
    for (int i = 0; i < 100; ++i) cmd[2 + i] = static_cast<int16_t>(i * 257);
    const auto frameTime = std::chrono::nanoseconds((2 * 100 + 6) * 10'000'000'000LL / baud);
    const double wireUs = 2 * us(frameTime);
    std::vector<double> over, pollWait, driverOut, simTurn, driverIn;
    for (auto _ : state) {
        waitSendReady(api);
        sim.clearCommands();
        const auto t0 = Clock::now();
        api.sendCmdArray(0, cmd.data());
        int32_t r;
        // The caller asks in short sleeps, as a program does, not spinning on the driver's lock.
        while ((r = api.rspReady(0)) == VOSTCOM_NOT_YET) std::this_thread::sleep_for(std::chrono::microseconds(20));
        r = r ? r : api.getRspArray(0, rsp.data());
        const auto t1 = Clock::now();
        if (r != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        std::optional<korva::sim::Command> logged;
        sim.waitForCommands(1, std::chrono::seconds(1));
        for (int i = 0; i < 1000 && !logged; ++i) {
            const auto log = sim.commands();
            if (!log.empty() && log.back().answeredAt != Clock::time_point{}) logged = log.back();
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (!logged) {
            state.SkipWithError("the simulator logged no answer");
            break;
        }
        const auto start = mode == Mode::Crc ? t0 : std::max(t0, logged->lastPollAt);
        over.push_back(us(t1 - start) - wireUs);
        pollWait.push_back(us(start - t0));
        driverOut.push_back(us(logged->receivedAt - frameTime - start));
        simTurn.push_back(us(logged->answeredAt - logged->receivedAt - frameTime));
        driverIn.push_back(us(t1 - logged->answeredAt));
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    api.closePort(0);
    state.counters["wire_ms"] = wireUs / 1000;
    state.counters["over_median_us"] = quantile(over, 0.5);
    state.counters["over_p99_us"] = quantile(over, 0.99);
    state.counters["over_worst_us"] = quantile(over, 1.0);
    state.counters["ratio_median"] = (wireUs + quantile(over, 0.5)) / wireUs;
    state.counters["poll_wait_ms"] = quantile(pollWait, 0.5) / 1000;
    // Where the worst exchange's time went, and each part's own 99th percentile.
    const auto worst = std::max_element(over.begin(), over.end()) - over.begin();
    if (!over.empty()) {
        state.counters["worst_driver_out_us"] = driverOut[worst];
        state.counters["worst_sim_us"] = simTurn[worst];
        state.counters["worst_driver_in_us"] = driverIn[worst];
    }
    state.counters["p99_driver_out_us"] = quantile(driverOut, 0.99);
    state.counters["p99_sim_us"] = quantile(simTurn, 0.99);
    state.counters["p99_driver_in_us"] = quantile(driverIn, 0.99);
}
// Enough exchanges at each rate for a 99th percentile, in about half a minute.
BENCHMARK(BM_Exchange100Words)->ArgNames({"crc", "baud"})->Args({0, 9600})->Args({1, 9600})
    ->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exchange100Words)->ArgNames({"crc", "baud"})->Args({0, 38400})->Args({1, 38400})
    ->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exchange100Words)->ArgNames({"crc", "baud"})->Args({0, 115200})->Args({1, 115200})
    ->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time of the threads that OpenPort starts.
std::set<int> tasks() {
    std::set<int> ids;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ids.insert(std::atoi(e->d_name));
        ::closedir(d);
    }
    return ids;
}
// Time on the CPU and the number of times the task ran.
std::pair<double, double> taskCpu(int tid) {
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    double ns = 0, waited = 0, runs = 0;
    f >> ns >> waited >> runs;
    return {ns, runs};
}

void BM_IdlePortCpu(benchmark::State& state) {
    Bench b;
    korva::sim::Config c = b.config(Mode::Checksum, 9600);
    c.pollInterval = std::chrono::milliseconds(50);
    korva::sim::Simulator sim(c);
    Api api;
    for (auto _ : state) {
        const auto before = tasks();
        if (api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, nullptr) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        std::vector<int> driverThreads;
        for (int t : tasks())
            if (!before.count(t)) driverThreads.push_back(t);
        auto cpu = [&] {
            std::pair<double, double> sum{0, 0};
            for (int t : driverThreads) {
                const auto [ns, runs] = taskCpu(t);
                sum.first += ns;
                sum.second += runs;
            }
            return sum;
        };
        const auto cpu0 = cpu();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const auto cpu1 = cpu();
        const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        state.counters["driver_threads"] = static_cast<double>(driverThreads.size());
        state.counters["cpu_percent_of_core"] = 100.0 * (cpu1.first - cpu0.first) / wallNs;
        state.counters["wakeups_per_s"] = (cpu1.second - cpu0.second) / (wallNs / 1e9);
        api.closePort(0);
    }
}
BENCHMARK(BM_IdlePortCpu)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BaudSearch(benchmark::State& state) {
    const int simBaud = static_cast<int>(state.range(0));
    Bench b;
    korva::sim::Simulator sim(b.config(Mode::Checksum, simBaud));
    Api api;
    std::vector<int16_t> cmd(VOSTCOM_RECORD_WORDS, 0), rsp(VOSTCOM_RECORD_WORDS, 0);
    cmd[0] = 33;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int32_t r = api.openPort(0, VOSTCOM_WAIT_FOR_POLL | VOSTCOM_BAUD_SEARCH, 9600, nullptr);
        if (r == 0) {
            waitSendReady(api);
            api.sendCmdArray(0, cmd.data());
            while ((r = api.rspReady(0)) == VOSTCOM_NOT_YET) std::this_thread::yield();
            if (r == 0) r = api.getRspArray(0, rsp.data());
        }
        const auto t1 = Clock::now();
        if (r != 0) state.SkipWithError("no exchange after the search");
        state.counters["seconds_to_exchange"] = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        api.closePort(0);
    }
}
BENCHMARK(BM_BaudSearch)->ArgName("sim_baud")->Arg(38400)->Arg(115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_OpenWaitOnSilentPort(benchmark::State& state) {
    Bench b;
    korva::sim::Config c = b.config(Mode::Checksum, 9600);
    c.silent = true;
    korva::sim::Simulator sim(c);
    Api api;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int32_t r = api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, nullptr);
        const auto t1 = Clock::now();
        state.counters["result"] = r;
        state.counters["seconds"] = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_OpenWaitOnSilentPort)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
