// Opening a stored format-200 audiogram action (fetch from the store, checks, decode of
// the public and private data, trace log) against fetching the same action and its two
// byte arrays alone. Both are timed in every iteration; the counters give the ratio.
#include "noahdata/session_records.h"

#include "bytes/bytes.h"
#include "host/paths.h"
#include "noah/noah.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace noah = zam::noah;
using namespace zam::noahdata;
using Clock = std::chrono::steady_clock;

// The client that the fixture creates and selects; fetch() then reaches its session through
// currentClient().
constexpr std::int32_t kClient = 1;

// Word w holds w * 3 - 20000 cut to 16 bits. The sum is unsigned, so word 0 wraps below zero and
// the cast brings it back to -20000; word 1 is -19997.
noah::ByteArray words(std::size_t count) {
    noah::ByteArray b(count * 2);
    for (std::size_t w = 0; w < count; ++w)
        zam::bytes::intToByte(static_cast<std::int16_t>(w * 3 - 20000), b[2 * w], b[2 * w + 1]);
    return b;
}

struct Fixture {
    Fixture() {
        // mkdtemp() overwrites the six X in place, so the pattern must be a writable string, and
        // dir is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "noah-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        setenv("ZAM_HOME", dir.c_str(), 1);
        zam::host::setModulePaths();
        server = std::make_unique<noah::ModuleServer>(noah::Config{dir / "noah.sqlite", 2301});
        moduleIdentifier = 2301;
        createInitConditions();
        auto& store = server->store();
        store.createClient({kClient, "Ann", "Lee", {}});
        // Selecting the client with no session or action is enough, because fetch() walks down
        // from currentClient().
        store.select({kClient, std::nullopt, std::nullopt, std::nullopt});
        const auto s = store.createSession(kClient, {});
        noah::ActionRecord r;
        r.code = 1;
        r.format = 200;
        r.privateVersion = 3;
        r.creator = 2301;
        // The constant counts bytes and words() takes 16-bit words, so it is halved here and
        // doubled again there.
        r.publicData = words(kPublicBytes200 / 2);
        r.privateData = words(kPrivateBytes200 / 2);
        store.storeAction(kClient, s, r);
    }
    ~Fixture() {
        // The server holds its store file in dir, so it is released before the folder is deleted.
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::shared_ptr<noah::Action> fetch() const {
        return server->currentClient()->sessions()->item(1)->actions()->item(1);
    }

    fs::path dir;
    zam::ui::ScriptedUi ui;
    std::unique_ptr<noah::ModuleServer> server;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_OpenAudiogramVersusFetch(benchmark::State& state) {
    Fixture f;
    auto session = std::make_unique<TAudioSession200>();
    double fetchTotal = 0, openTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            // The inner scope ends before t1, so releasing the action and both arrays counts as
            // fetch time.
            auto act = f.fetch();
            auto pub = act->PublicData();
            auto prv = act->privateData();
            benchmark::DoNotOptimize(pub);
            benchmark::DoNotOptimize(prv);
        }
        const auto t1 = Clock::now();
        {
            auto act = f.fetch();
            // One record serves the whole run, so it is reset before each read, inside the timed
            // part.
            initAudioSession200(*session);
            if (!READAud200_fromNOAH(*session, act, false) || !privateDataFound) state.SkipWithError("read failed");
            benchmark::DoNotOptimize(session.get());
        }
        const auto t2 = Clock::now();
        fetchTotal += seconds(t1 - t0);
        openTotal += seconds(t2 - t1);
        // The benchmark's own time is the open alone; the fetch shows up in the counters.
        state.SetIterationTime(seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fetch_us"] = fetchTotal / n * 1e6;
    state.counters["open_us"] = openTotal / n * 1e6;
    // A ratio of sums, not a mean of ratios: 400 us of opens over 100 us of fetches gives 4.
    state.counters["ratio"] = openTotal / fetchTotal;
}

BENCHMARK(BM_OpenAudiogramVersusFetch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
