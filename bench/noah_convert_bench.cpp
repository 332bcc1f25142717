// Opening a full test session (fetch from the store, read, convert into the session record)
// against the raw fetch of the same two byte arrays; and converting a full session into a
// format-200 record against the raw store of its 36128 + 1506 bytes. Both sides are timed in
// every iteration; the counters give the ratios.
#include "noah_full_session.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace noah_bench;

void BM_OpenSessionVersusFetch(benchmark::State& state) { openVersusFetch(state); }

void BM_ConvertVersusRawStore(benchmark::State& state) {
    Fixture f;
    auto working = std::make_unique<TAudioSession200>();
    double storeTotal = 0, convertTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.server->store().storeAction(kClient, f.sessionNumber, f.action);
        const auto t1 = Clock::now();
        initAudioSession200(*working);
        if (!convertKorvaAUDtoNoahAUD(f.session, *working, f.realEar)) state.SkipWithError("convert failed");
        benchmark::DoNotOptimize(working.get());
        const auto t2 = Clock::now();
        storeTotal += seconds(t1 - t0);
        convertTotal += seconds(t2 - t1);
        // The pass as a whole: timing the conversion alone would need thousands of ~7 ms
        // stores to fill the minimum time. The counters give each part and their ratio.
        state.SetIterationTime(seconds(t2 - t0));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["store_us"] = storeTotal / n * 1e6;
    state.counters["convert_us"] = convertTotal / n * 1e6;
    state.counters["ratio"] = convertTotal / storeTotal;
}

BENCHMARK(BM_OpenSessionVersusFetch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ConvertVersusRawStore)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
