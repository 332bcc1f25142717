/*
 * Tests derive from NoahReaderTest, whose constructor points ZAM_HOME at the temporary folder
 * before it sets the module paths, then fills the shared initConditions and selects a client, so
 * that the readers start from known globals. A test makes words with numberedWords, turns them
 * into bytes with toBytes, wraps them with audiogram and passes the record through stored, which
 * returns the action a reader takes. Afterwards log splits the trace left in that folder into
 * lines.
 */
#pragma once
// A Noah store with one client and session, the program folder in a temporary
// folder, scripted message boxes and pointer, and helpers to build public data.
#include "noahdata/session_records.h"

#include "bytes/bytes.h"
#include "host/paths.h"
#include "noah/noah.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zam::noahdata::testing {

inline noah::ByteArray toBytes(const std::vector<std::int16_t>& words) {
    noah::ByteArray b(words.size() * 2);
    for (std::size_t w = 0; w < words.size(); ++w) bytes::intToByte(words[w], b[2 * w], b[2 * w + 1]);
    return b;
}

// Word w holds w + offset: every decoded field shows the word it came from.
inline std::vector<std::int16_t> numberedWords(std::size_t count, int offset = 0) {
    std::vector<std::int16_t> w(count);
    for (std::size_t i = 0; i < count; ++i) w[i] = static_cast<std::int16_t>(static_cast<int>(i) + offset);
    return w;
}

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // An unterminated tail is marked so that it cannot pass for a whole line: "a\r\nb"
            // gives "a" and "b<no CR LF>", while a closing CR LF adds no empty line.
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class NoahReaderTest : public ::testing::Test {
public:
    static constexpr std::int32_t kModule = 2301;
    static constexpr std::int32_t kClient = 42;

    NoahReaderTest() {
        setenv("ZAM_HOME", dir.path().c_str(), 1);
        host::setModulePaths();
        moduleIdentifier = kModule;
        createInitConditions();
        server.store().createClient({kClient, "Ann", "Lee", {}});
        server.store().select({kClient, std::nullopt, std::nullopt, std::nullopt});
        session = server.store().createSession(kClient, {});
    }
    ~NoahReaderTest() override { unsetenv("ZAM_HOME"); }

    // Stores an action and fetches it as the module would.
    std::shared_ptr<noah::Action> stored(const noah::ActionRecord& record) {
        const auto n = server.store().storeAction(kClient, session, record);
        auto sessions = server.currentClient()->sessions();
        // Items count from 1, so the session count is the index of the last session. This relies
        // on a test adding no session after the fixture's own.
        return sessions->item(sessions->count())->actions()->item(n);
    }

    // A privateData of nullopt leaves the record without private data, which is not the same as an
    // empty array; version and creator are set either way.
    static noah::ActionRecord audiogram(std::int16_t format, noah::ByteArray publicData,
                                        std::optional<noah::ByteArray> privateData = std::nullopt,
                                        std::int16_t privateVersion = 0, std::int32_t creator = kModule) {
        noah::ActionRecord r;
        r.code = 1;
        r.format = format;
        r.privateVersion = privateVersion;
        r.creator = creator;
        r.publicData = std::move(publicData);
        r.privateData = std::move(privateData);
        return r;
    }

    std::vector<std::string> log() const { return readLines(dir / "KorvaNoah.Log"); }
    std::string logPath() const { return (dir / "KorvaNoah.Log").string(); }

    // Declared before server, whose store file lies in this folder: members are built in this
    // order and destroyed in reverse, so the folder outlives the server.
    zam::testing::TempDir dir;
    ui::ScriptedUi ui;
    noah::ModuleServer server{noah::Config{dir / "noah.sqlite", kModule}};
    std::int32_t session = 0;
};

} // namespace zam::noahdata::testing
