// Any public and private byte arrays, stored as an audiogram action in the
// stand-in's in-memory store and read back by the format-200 or format-100 reader;
// what a reader accepts goes on through its converter into the module's session.
//
// Input: byte 0 chooses the reader (bits 0-1: 200 with its private array, 200
// public only, 100), a foreign creator (bit 2) and the private version (bits
// 4-7); bytes 1-2 give the public array's length (little-endian, cut to what
// follows); the public bytes follow, then the private bytes.
#include "noahdata/converters.h"
#include "noahdata/session_records.h"

#include "host/settings.h"

#include "host/paths.h"
#include "noah/noah.h"
#include "ui/scripted.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <optional>

namespace noah = zam::noah;
namespace nd = zam::noahdata;

namespace {

constexpr std::int32_t kModule = 2301;
constexpr std::int32_t kClient = 42;

struct DefaultPanel : nd::TaxPanelSettingsProvider {
    nd::TaxPanelSettings taxPanelSettings() const override { return {}; }
};

struct World {
    World() {
        // The reader writes its trace log into the program folder.
        // In memory where the system has it: every settings write is synced to its disk.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string folder = (base / "zam-noah-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        home = folder;
        setenv("ZAM_HOME", folder.c_str(), 1);
        zam::host::setModulePaths();
        nd::moduleIdentifier = kModule;
        nd::createInitConditions();
        server = std::make_unique<noah::ModuleServer>(noah::Config{":memory:", kModule});
        server->store().createClient({kClient, "Ann", "Lee", {}});
        server->store().select({kClient, std::nullopt, std::nullopt, std::nullopt});
        sessionNumber = server->store().createSession(kClient, {});
    }

    ~World() {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::filesystem::path home;
    zam::ui::ScriptedUi ui;
    std::unique_ptr<noah::ModuleServer> server;
    std::int32_t sessionNumber = 0;
    nd::TAudioSession200 record200{};
    nd::TAudioSession100 record100{};
    nd::TModuleAudioSession session{};
    zam::audiogram::RealEarValues realEar{};
    DefaultPanel panel;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World w;
    if (size < 3) return 0;
    const int reader = data[0] & 3;
    std::size_t publicLength = data[1] | (std::size_t(data[2]) << 8);
    data += 3;
    size -= 3;
    if (publicLength > size) publicLength = size;

    noah::ActionRecord r;
    r.code = 1;
    r.format = reader == 2 ? 100 : 200;
    r.privateVersion = static_cast<std::int16_t>(data[-3] >> 4);
    r.creator = (data[-3] & 4) ? kModule + 1 : kModule;
    r.publicData = noah::ByteArray(data, data + publicLength);
    if (reader == 0) r.privateData = noah::ByteArray(data + publicLength, data + size);

    noah::Store& store = w.server->store();
    const std::int32_t number = store.storeAction(kClient, w.sessionNumber, r);
    auto sessions = w.server->currentClient()->sessions();
    auto actions = sessions->item(sessions->count())->actions();
    const auto action = actions->item(actions->count());
    if (reader == 2) {
        nd::initAudioSession100(w.record100);
        if (nd::READAud100_fromNOAH(w.record100, action)) {
            nd::initializeAudioSessionData(w.session, zam::host::audiometerSettings, w.panel);
            nd::convertNoahAUD100toKorvaAUD(w.session, w.record100);
        }
    } else {
        nd::initAudioSession200(w.record200);
        if (nd::READAud200_fromNOAH(w.record200, action, reader == 1)) {
            nd::initializeAudioSessionData(w.session, zam::host::audiometerSettings, w.panel);
            w.realEar = {};
            nd::convertNoahAUDtoKorvaAUD(w.session, w.record200, nd::privateDataFound, w.realEar);
        }
    }
    store.removeAction(kClient, w.sessionNumber, number);
    w.ui.messages().shown.clear();
    w.ui.pointer().history.clear();
    return 0;
}
