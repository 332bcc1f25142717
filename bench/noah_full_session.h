/*
 * Builds one filled test session, converts it to a format-200 record, flattens that record into
 * two byte arrays and stores them as an action, so that benchmarks can fetch, open or store it
 * again. The Fixture constructor does all this before any timing starts, in a fixed order:
 * temporary folder, module paths and settings, store and client, session, conversion, action.
 * openVersusFetch then times two routes back from that store, one stopping at the raw arrays and
 * one going on to a module session. A failure while the fixture is built aborts the program, since
 * no benchmark state is at hand there to report it.
 */
#pragma once
// A full test session stored as a format-200 Noah action in a store of its own: the fixture of
// the benchmarks that open, convert and save it.
#include "noahdata/converters.h"
#include "noahdata/layout.h"
#include "noahdata/module_session.h"
#include "noahdata/private_map.h"
#include "noahdata/session_records.h"

#include "bytes/bytes.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "ui/scripted.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace noah_bench {
namespace fs = std::filesystem;
namespace noah = zam::noah;
using namespace zam::noahdata;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kClient = 1;
constexpr std::int32_t kModule = 2301;

// Supplies default settings, so a session can be initialised without a real panel behind it.
struct Panel : TaxPanelSettingsProvider {
    TaxPanelSettings taxPanelSettings() const override { return {}; }
};

// Every curve, speech test, speechogram row, note and RECD/REDD value filled.
inline void fullSession(TModuleAudioSession& s, zam::audiogram::RealEarValues& v) {
    for (std::size_t e = 0; e < 3; ++e)
        for (std::size_t f = 0; f < 13; ++f) {
            const std::string level = std::to_string(5 * static_cast<int>(f + e));
            // Every fourth frequency gets a starred text, at f = 3, 7 and 11. With e = 2 and f = 3
            // the level is 5 * 5, stored as "*25"; f = 4 gives a plain "30".
            for (auto* texts : {&s.acThresholdText, &s.bcThresholdText, &s.uclText, &s.aidedText, &s.unaidedText,
                                &s.otherText})
                (*texts)[e][f] = f % 4 == 3 ? "*" + level : level;
            s.acMaskingLevel[e][f] = static_cast<std::int16_t>(40 + f);
            s.bcMaskingLevel[e][f] = static_cast<std::int16_t>(30 + f);
        }
    for (SpeechResults* r : {&s.srtAided, &s.srtUnaided, &s.uclAided, &s.uclUnaided, &s.mclAided, &s.mclUnaided,
                             &s.discriminationTest1, &s.discriminationTest2})
        for (std::size_t e = 0; e < 3; ++e) *r = {}, (*r)[e] = {40 + static_cast<Long>(e), 60, 88.0f, 8, 1, 1, 0};
    for (auto& ear : s.speechogram)
        for (auto& row : ear) row.correctWords = 40, row.scorePct = 80.0f;
    for (std::size_t e = 0; e < 2; ++e) {
        s.earNotes[e] = std::string(100, 'n');
        s.reliabilityNotes[e] = std::string(20, 'r');
        s.ptAverage2Freq[e] = s.ptAverage3Freq[e] = 25;
    }
    s.specialTestNotes1 = s.specialTestNotes2 = std::string(100, 's');
    for (auto* table : {&v.RECDValues, &v.REDDValues})
        for (auto& slot : *table)
            for (std::size_t j = 0; j < slot.size(); ++j) slot[j] = 2.5 * static_cast<double>(j);
}

inline noah::ByteArray bytesOf(const std::vector<std::int16_t>& words) {
    noah::ByteArray b(words.size() * 2);
    // Word w takes bytes 2w and 2w + 1, so 753 words become 1506 bytes.
    for (std::size_t w = 0; w < words.size(); ++w) zam::bytes::intToByte(words[w], b[2 * w], b[2 * w + 1]);
    return b;
}

struct Fixture {
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "noah-full-session-bench-XXXXXX").string();
        // mkdtemp writes the folder's final name over the X's in place, so the path is copied to
        // dir only afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        // Has to precede setModulePaths, so that the paths and the settings read below belong to
        // the temporary folder.
        setenv("ZAM_HOME", dir.c_str(), 1);
        zam::host::setModulePaths();
        zam::host::SetGlobalVariables();
        zam::host::readInitializationFile();
        server = std::make_unique<noah::ModuleServer>(noah::Config{dir / "noah.sqlite", kModule});
        moduleIdentifier = kModule;
        createInitConditions();
        auto& store = server->store();
        store.createClient({kClient, "Ann", "Lee", {}});
        // fetch() starts from the current client, so one must be selected.
        store.select({kClient, std::nullopt, std::nullopt, std::nullopt});
        sessionNumber = store.createSession(kClient, {});

        initializeAudioSessionData(session, zam::host::audiometerSettings, panel);
        fullSession(session, realEar);
        initAudioSession200(*record);
        if (!convertKorvaAUDtoNoahAUD(session, *record, realEar)) std::abort();
        std::vector<std::int16_t> pub;
        auto put = [&](auto& field) { pub.push_back(static_cast<std::int16_t>(field)); };
        forEachWord(*record, put);
        // Private words are placed by index rather than appended as the public ones are; an index
        // that is not visited stays zero.
        std::vector<std::int16_t> prv(kPrivateWords, 0);
        forEachPrivateWord(record->KORVAPrivateDATA, [&](std::size_t w, const Integer& f) { prv[w] = f; });
        action.code = 1;
        action.format = 200;
        action.privateVersion = 3;
        action.creator = kModule;
        action.publicData = bytesOf(pub);
        action.privateData = bytesOf(prv);
        store.storeAction(kClient, sessionNumber, action);
    }
    ~Fixture() {
        // Members outlive the destructor's body, so without this reset the server would still hold
        // its store while the folder is deleted. The error code keeps a failed removal from
        // throwing here.
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::shared_ptr<noah::Action> fetch() const {
        // The constructor makes one session with one action, and item 1 names each.
        return server->currentClient()->sessions()->item(1)->actions()->item(1);
    }

    fs::path dir;
    zam::ui::ScriptedUi ui;
    std::unique_ptr<noah::ModuleServer> server;
    std::int32_t sessionNumber = 0;
    Panel panel;
    TModuleAudioSession session;
    zam::audiogram::RealEarValues realEar;
    std::unique_ptr<TAudioSession200> record = std::make_unique<TAudioSession200>();
    // Kept after the constructor because the store benchmark writes this same action in each
    // iteration.
    noah::ActionRecord action;
};

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Opening the stored session as the window does (busy pointer, read, convert) against the raw
// fetch of its two arrays; both sides timed in every iteration.
inline void openVersusFetch(benchmark::State& state) {
    Fixture f;
    auto working = std::make_unique<TAudioSession200>();
    TModuleAudioSession opened;
    zam::audiogram::RealEarValues values;
    double fetchTotal = 0, openTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            auto act = f.fetch();
            auto pub = act->PublicData();
            auto prv = act->privateData();
            benchmark::DoNotOptimize(pub);
            benchmark::DoNotOptimize(prv);
        }
        const auto t1 = Clock::now();
        {
            auto act = f.fetch();
            initAudioSession200(*working);
            initializeAudioSessionData(opened, zam::host::audiometerSettings, f.panel);
            zam::host::PushBusyPointer();
            // The conversion runs only after a successful read, and so takes privateDataFound as
            // it stands after that read.
            if (!READAud200_fromNOAH(*working, act, false) ||
                !convertNoahAUDtoKorvaAUD(opened, *working, privateDataFound, values))
                state.SkipWithError("open failed");
            benchmark::DoNotOptimize(opened);
        }
        const auto t2 = Clock::now();
        fetchTotal += seconds(t1 - t0);
        openTotal += seconds(t2 - t1);
        // Only the opening counts as iteration time; the raw fetch shows up in the counters alone.
        state.SetIterationTime(seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fetch_us"] = fetchTotal / n * 1e6;
    state.counters["open_us"] = openTotal / n * 1e6;
    // Opening includes a fetch of its own: 200 us to fetch and 260 us to open give 1.3, the 0.3
    // being the reading and converting.
    state.counters["ratio"] = openTotal / fetchTotal;
}

} // namespace noah_bench
