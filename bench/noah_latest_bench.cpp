// Opening the client's latest audiogram as a new test shows it (the search through the
// filtered session list, the read with its trace log and the conversion) in stores of 1 to
// 10,000 sessions, each holding a full test, against the plain fetch of the same action's two
// arrays from the same file: one prepared statement by the action's numbers on a connection
// of its own. Both sides are timed in every iteration; the counters give the ratio and the
// shares of the search, of the read (with its trace log) and of the conversion. The last
// benchmark opens in a store of one session and in one of 10,000 in every iteration, for the
// large store's open against the small one's in the same run.
#include "noahdata/test_session.h"
#include "noah_full_session.h"

#include "host/noah_refs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

using namespace noah_bench;

// The floor: the action's public and private arrays fetched from the file and copied out.
class PlainFetch {
public:
    PlainFetch(const fs::path& file, std::int32_t session, std::int32_t action) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_,
                               "SELECT a.public_data, a.private_data FROM actions a"
                               " JOIN sessions s ON s.id = a.session_id JOIN clients c ON c.id = s.client_id"
                               " WHERE c.number = ? AND s.number = ? AND a.number = ?",
                               -1, &st_, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_bind_int(st_, 1, kClient);
        sqlite3_bind_int(st_, 2, session);
        sqlite3_bind_int(st_, 3, action);
    }
    ~PlainFetch() {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    PlainFetch(const PlainFetch&) = delete;
    PlainFetch& operator=(const PlainFetch&) = delete;

    void operator()(noah::ByteArray& pub, noah::ByteArray& prv) {
        if (sqlite3_step(st_) != SQLITE_ROW) std::abort();
        copy(0, pub);
        copy(1, prv);
        sqlite3_reset(st_);
    }

private:
    void copy(int column, noah::ByteArray& to) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st_, column));
        to.assign(p, p + sqlite3_column_bytes(st_, column));
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

// A store of `sessions` sessions of the full test, the latest the last.
struct StoreOf {
    explicit StoreOf(std::int32_t sessions) {
        auto& store = f.server->store();
        store.transaction([&] {
            for (std::int32_t i = 1; i < sessions; ++i) {
                latest = store.createSession(kClient, {});
                store.storeAction(kClient, latest, f.action);
            }
        });
        fetch = std::make_unique<PlainFetch>(f.dir / "noah.sqlite", latest, 1);
    }

    // The floor, then the open; both times added up.
    void run(benchmark::State& state) {
        initAudioSession200(*working);
        initializeAudioSessionData(opened, zam::host::audiometerSettings, f.panel);
        // The module's own reference to the host's server, which the fixture owns.
        zam::host::noahSession.noahModuleServer = std::shared_ptr<noah::ModuleServer>(f.server.get(), [](auto*) {});
        const auto t0 = Clock::now();
        (*fetch)(pub, prv);
        benchmark::DoNotOptimize(pub.data());
        benchmark::DoNotOptimize(prv.data());
        const auto t1 = Clock::now();
        std::shared_ptr<noah::Action> act;
        bool isAud100 = false;
        const bool found = getLatestAudiogramInAUDNoConvert(act, isAud100);
        searchTotal += seconds(Clock::now() - t1);
        zam::host::PushBusyPointer();  // the reader pops one entry
        const auto tr = Clock::now();
        bool shown = found && !isAud100 && READAud200_fromNOAH(*working, act, false);
        const auto tc = Clock::now();
        readTotal += seconds(tc - tr);
        shown = shown && convertNoahAUDtoKorvaAUD(opened, *working, privateDataFound, values);
        benchmark::DoNotOptimize(opened);
        const auto t2 = Clock::now();
        convertTotal += seconds(t2 - tc);
        if (!shown || act->session()->number() != latest) state.SkipWithError("open failed");
        act.reset();
        zam::host::noahSession.noahModuleServer.reset();
        fetchTotal += seconds(t1 - t0);
        openTotal += seconds(t2 - t1);
        lastOpen = seconds(t2 - t1);
    }

    Fixture f;
    std::int32_t latest = f.sessionNumber;
    std::unique_ptr<PlainFetch> fetch;
    noah::ByteArray pub, prv;
    std::unique_ptr<TAudioSession200> working = std::make_unique<TAudioSession200>();
    TModuleAudioSession opened;
    zam::audiogram::RealEarValues values;
    double fetchTotal = 0, openTotal = 0, searchTotal = 0, readTotal = 0, convertTotal = 0, lastOpen = 0;
};

void BM_LatestAudiogramVersusPlainFetch(benchmark::State& state) {
    StoreOf s(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        s.run(state);
        state.SetIterationTime(s.lastOpen);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fetch_us"] = s.fetchTotal / n * 1e6;
    state.counters["open_us"] = s.openTotal / n * 1e6;
    state.counters["search_us"] = s.searchTotal / n * 1e6;
    state.counters["read_us"] = s.readTotal / n * 1e6;
    state.counters["convert_us"] = s.convertTotal / n * 1e6;
    state.counters["ratio"] = s.openTotal / s.fetchTotal;
}

// The large store and the one-session store, each opened in every iteration.
void BM_LatestAudiogramLargeVersusOneSession(benchmark::State& state) {
    StoreOf large(static_cast<std::int32_t>(state.range(0)));
    StoreOf one(1);  // made last: the trace log is written in its folder for both
    for (auto _ : state) {
        large.run(state);
        one.run(state);
        state.SetIterationTime(large.lastOpen);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fetch_us"] = large.fetchTotal / n * 1e6;
    state.counters["open_us"] = large.openTotal / n * 1e6;
    state.counters["search_us"] = large.searchTotal / n * 1e6;
    state.counters["ratio"] = large.openTotal / large.fetchTotal;
    state.counters["one_open_us"] = one.openTotal / n * 1e6;
    state.counters["one_ratio"] = one.openTotal / one.fetchTotal;
    state.counters["vs_one"] = large.openTotal / one.openTotal;
}

BENCHMARK(BM_LatestAudiogramVersusPlainFetch)
    ->ArgName("sessions")
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

BENCHMARK(BM_LatestAudiogramLargeVersusOneSession)
    ->ArgName("sessions")
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

} // namespace
