// Any bytes as the module's settings file, then the start-up's reading of it:
// the report settings, the picture and baud tables, the settings record (which
// writes the default sections that are missing) and the system settings.
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "ui/scripted.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace host = zam::host;

namespace {

struct World {
    World() {
        // In memory where the system has it: every settings write is synced to its disk.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string folder = (base / "zam-settings-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        home = folder;
        setenv("ZAM_HOME", folder.c_str(), 1);
        host::setModulePaths();
    }
    ~World() {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::filesystem::path home;
    zam::ui::ScriptedUi ui;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World w;
    FILE* f = std::fopen(host::iniFilePath.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    (void)host::getReportParameters();
    host::ProjectLOAD();
    host::readInitializationFile();
    host::GetDSLEnvironment();
    w.ui.messages().shown.clear();
    w.ui.pointer().history.clear();
    return 0;
}
