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

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

uint32_t driverMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

void waitSendReady(Api& api) {
    while (api.sendReady(0, nullptr) == VOSTCOM_NOT_YET) std::this_thread::yield();
}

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
    std::vector<double> exchange, pollWait;
    for (auto _ : state) {
        waitSendReady(api);
        const auto t0 = Clock::now();
        const uint32_t t0ms = driverMs();
        api.sendCmdArray(0, cmd.data());
        int32_t r;
        while ((r = api.rspReady(0)) == VOSTCOM_NOT_YET) std::this_thread::yield();
        r = r ? r : api.getRspArray(0, rsp.data());
        const auto t1 = Clock::now();
        if (r != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        TPellarRegs regs{0xFF2E, 0, 0, 0, 0, 0};
        api.callPellar(&regs);
        // The frame went out at the poll it answered; before that it waited.
        const double wait = mode == Mode::Crc ? 0.0 : std::max(0.0, double(int32_t(uint32_t(regs.BX) - t0ms)));
        exchange.push_back(ms(t1 - t0) - wait);
        pollWait.push_back(wait);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    api.closePort(0);
    const double wireMs = 2 * (2 * 100 + 6) * 10 * 1000.0 / baud;
    const double med = median(exchange);
    state.counters["exchange_ms"] = med;
    state.counters["wire_ms"] = wireMs;
    state.counters["ratio"] = med / wireMs;
    state.counters["over_wire_ms"] = med - wireMs;
    state.counters["poll_wait_ms"] = median(pollWait);
}
BENCHMARK(BM_Exchange100Words)
    ->ArgNames({"crc", "baud"})
    ->ArgsProduct({{0, 1}, {9600, 38400, 115200}})
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
double taskCpuNs(int tid) {
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    double ns = 0;
    f >> ns;
    return ns;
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
            double ns = 0;
            for (int t : driverThreads) ns += taskCpuNs(t);
            return ns;
        };
        const double cpu0 = cpu();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double cpuNs = cpu() - cpu0;
        const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        state.counters["driver_threads"] = static_cast<double>(driverThreads.size());
        state.counters["cpu_percent_of_core"] = 100.0 * cpuNs / wallNs;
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
