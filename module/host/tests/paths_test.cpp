/*
 * Checks that the module's file paths follow ZAM_HOME, or the executable's folder when that
 * variable is empty.
 */
#include "host/helpers.h"
#include "host/paths.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace host = zam::host;

namespace {

// Sets ZAM_HOME for one test and puts the old value back.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& value) {
        if (const char* old = std::getenv("ZAM_HOME")) old_ = old;
        setenv("ZAM_HOME", value.c_str(), 1);
    }
    ~ScopedHome() {
        if (old_) setenv("ZAM_HOME", old_->c_str(), 1);
        else unsetenv("ZAM_HOME");
    }

private:
    // No value means the variable was not set, which is different from set to an empty text; the
    // destructor then unsets it.
    std::optional<std::string> old_;
};

TEST(ModulePaths, FollowTheProgramFolderWithoutDoubledSeparators) {
    zam::testing::TempDir dir;
    // Both spellings of the folder, with and without a final separator, must give the same paths.
    for (const std::string& home : {dir.path().string(), dir.path().string() + "/"}) {
        ScopedHome scoped(home);
        host::setModulePaths();
        const std::string f = dir.path().string() + "/";
        EXPECT_EQ(host::iniFilePath, f + "KorvaNoahLinkREG_Std.ini");
        EXPECT_EQ(host::picturesPath, f + "Pictures/");
        EXPECT_EQ(host::helpFilePath, f + "Help/KORVA_Audiometer_Module.chm");
    }
    EXPECT_EQ(host::moduleTitle, "KORVA NOAH Audiometer Module");
    EXPECT_EQ(host::moduleVersionText, "KORVA NOAH Audiometer Module ver: 2.20  (Created: Mar 27, 2013) ");
}

// The file name is appended directly, so programFolder has to end with a separator, and the test
// binary has to be called module_host_tests.
TEST(ModulePaths, WithoutHomeTheExecutablesFolder) {
    ScopedHome scoped("");
    const std::string folder = host::programFolder();
    EXPECT_TRUE(std::filesystem::exists(folder + "module_host_tests")) << folder;
}

} // namespace
