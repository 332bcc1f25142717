// Opening the client's latest audiogram as a new test shows it (the search through the
// filtered session list, the read and the conversion) in stores of 1 to 10,000 sessions,
// each holding a full test, against the raw fetch of that action by its numbers. Both sides
// are timed in every iteration; the counters give the ratio, the search's share, and the
// open's own time at each size, to set against the one-session open of the same run.
#include "noahdata/test_session.h"
#include "noah_full_session.h"

#include "host/noah_refs.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace noah_bench;

void BM_LatestAudiogramVersusRawFetch(benchmark::State& state) {
    Fixture f;
    const auto sessions = static_cast<std::int32_t>(state.range(0));
    std::int32_t latest = f.sessionNumber;
    auto& store = f.server->store();
    store.transaction([&] {
        for (std::int32_t i = 1; i < sessions; ++i) {
            latest = store.createSession(kClient, {});
            store.storeAction(kClient, latest, f.action);
        }
    });
    // The module's own reference to the host's server, which the fixture owns.
    zam::host::noahSession.noahModuleServer = std::shared_ptr<noah::ModuleServer>(f.server.get(), [](auto*) {});
    auto working = std::make_unique<TAudioSession200>();
    TModuleAudioSession opened;
    zam::audiogram::RealEarValues values;
    double fetchTotal = 0, openTotal = 0, searchTotal = 0;
    for (auto _ : state) {
        initAudioSession200(*working);
        initializeAudioSessionData(opened, zam::host::audiometerSettings, f.panel);
        const auto t0 = Clock::now();
        {
            auto raw = store.readAction(kClient, latest, 1);
            benchmark::DoNotOptimize(raw);
        }
        const auto t1 = Clock::now();
        {
            std::shared_ptr<noah::Action> act;
            bool isAud100 = false;
            const bool found = getLatestAudiogramInAUDNoConvert(act, isAud100);
            searchTotal += seconds(Clock::now() - t1);
            zam::host::PushBusyPointer();  // the reader pops one entry
            if (!found || isAud100 || !READAud200_fromNOAH(*working, act, false) ||
                !convertNoahAUDtoKorvaAUD(opened, *working, privateDataFound, values))
                state.SkipWithError("open failed");
            benchmark::DoNotOptimize(opened);
        }
        const auto t2 = Clock::now();
        fetchTotal += seconds(t1 - t0);
        openTotal += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    zam::host::noahSession.noahModuleServer.reset();
    const double n = static_cast<double>(state.iterations());
    state.counters["fetch_us"] = fetchTotal / n * 1e6;
    state.counters["open_us"] = openTotal / n * 1e6;
    state.counters["search_us"] = searchTotal / n * 1e6;
    state.counters["ratio"] = openTotal / fetchTotal;
}

BENCHMARK(BM_LatestAudiogramVersusRawFetch)
    ->ArgName("sessions")
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

} // namespace
