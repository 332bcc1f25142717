// Saving a full test session as a new Noah action (convert into the format-200 record, write
// its arrays and properties with the action writer, add it to the session) against the raw
// store of the same bytes; opening it (fetch, read, convert) against the raw fetch of its two
// arrays. Both sides are timed in every iteration; the counters give the ratios.
#include "noahdata/action_writer.h"
#include "noah_full_session.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace noah_bench;

void BM_SaveSessionVersusRawStore(benchmark::State& state) {
    Fixture f;
    auto working = std::make_unique<TAudioSession200>();
    f.server->store().select({kClient, f.sessionNumber, std::nullopt, std::nullopt});
    const auto session = f.server->currentSession();
    double storeTotal = 0, saveTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.server->store().storeAction(kClient, f.sessionNumber, f.action);
        const auto t1 = Clock::now();
        auto action = f.server->newAction();
        initAudioSession200(*working);
        if (!convertKorvaAUDtoNoahAUD(f.session, *working, f.realEar) ||
            !WRITEAud200_ToNOAH(*working, action, false, noah::Date{}))
            state.SkipWithError("save failed");
        session->actions()->add(action);
        const auto t2 = Clock::now();
        storeTotal += seconds(t1 - t0);
        saveTotal += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["store_us"] = storeTotal / n * 1e6;
    state.counters["save_us"] = saveTotal / n * 1e6;
    state.counters["ratio"] = saveTotal / storeTotal;
}

void BM_OpenSessionVersusRawFetch(benchmark::State& state) { openVersusFetch(state); }

BENCHMARK(BM_SaveSessionVersusRawStore)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_OpenSessionVersusRawFetch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
