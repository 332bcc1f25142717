#include "profile/profile.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace profile = zam::profile;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    zam::testing::TempDir dir;
    std::string ini = (dir / "settings.ini").string();

    void put(const std::string& text) {
        std::ofstream(ini, std::ios::binary) << text;
        profile::forget(ini); // a write within the same clock tick must not hide behind the cache
    }
    std::string content() const {
        std::ifstream in(ini, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ProfileFile, NamesMatchWithoutCaseAndFirstEntryWins) {
    put("[Audiometric]\nShow Graph Lines = False \nshow graph lines=True\n[AUDIOMETRIC]\nOther=1\n");
    EXPECT_EQ(profile::find(ini, "audiometric", "SHOW GRAPH LINES"), "False");
    EXPECT_EQ(profile::find(ini, "Audiometric", "Show Graph Lines "), "False"); // a key passed with its blank
    EXPECT_EQ(profile::find(ini, "Audiometric", "Other"), std::nullopt);       // only the first section counts
    EXPECT_EQ(profile::find(ini, "Missing", "Other"), std::nullopt);
}

TEST_F(ProfileFile, DefaultsForMissingFileKeyAndEmptyValue) {
    EXPECT_EQ(profile::getString(ini, "S", "K", "9600"), "9600");
    EXPECT_EQ(profile::getString(ini, "S", "K"), "");
    put("[S]\nK=\nJ=  5  \n");
    EXPECT_EQ(profile::getString(ini, "S", "K", "True"), ""); // present but empty: no default
    EXPECT_EQ(profile::find(ini, "S", "K"), "");
    EXPECT_EQ(profile::getString(ini, "S", "J", "7"), "5");
}

TEST_F(ProfileFile, WritesKeepCommentsOrderLineEndsAndKeyBlanks) {
    put("; kept comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(profile::writeString(ini, "a", "X", "10"));            // replaced in place, new spelling
    ASSERT_TRUE(profile::writeString(ini, "A", "PT Avg Frequency Curve ", "0")); // appended before the blank line
    ASSERT_TRUE(profile::writeString(ini, "C", "z", "3"));             // new section at the end
    EXPECT_EQ(content(),
              "; kept comment\r\n[A]\r\nX=10\r\nPT Avg Frequency Curve =0\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
    profile::forget(ini);
    EXPECT_EQ(profile::find(ini, "A", "PT Avg Frequency Curve "), "0");
    const profile::Entries a{{"X", "10"}, {"PT Avg Frequency Curve", "0"}};
    EXPECT_EQ(profile::readSection(ini, "a"), a);
    EXPECT_EQ(profile::sectionNames(ini), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ProfileFile, WriteCreatesFileAndBatchIsOneReplacement) {
    ASSERT_TRUE(profile::writeStrings(ini, "Com Ports", {{"Analyzer Port", "2"}, {"Audiometer Port", "2"}}));
    EXPECT_EQ(content(), "[Com Ports]\nAnalyzer Port=2\nAudiometer Port=2\n");
    // Nothing but the settings file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST_F(ProfileFile, OutsideEditsAreSeenByTheNextRead) {
    put("[S]\nK=1\n");
    EXPECT_EQ(profile::find(ini, "S", "K"), "1");
    std::ofstream(ini, std::ios::binary) << "[S]\nK=22\n"; // different size: seen without forget
    EXPECT_EQ(profile::find(ini, "S", "K"), "22");
    fs::remove(ini);
    EXPECT_EQ(profile::find(ini, "S", "K"), std::nullopt);
}

TEST_F(ProfileFile, ReadScopeTrustsItsCopyAndSeesItsOwnWrites) {
    put("[S]\nK=1\n");
    {
        profile::ReadScope scope(ini);
        std::ofstream(ini, std::ios::binary) << "[S]\nK=22\n";
        EXPECT_EQ(profile::find(ini, "S", "K"), "1");
        ASSERT_TRUE(profile::writeString(ini, "S", "J", "3"));
        EXPECT_EQ(profile::find(ini, "S", "J"), "3");
    }
    EXPECT_EQ(content(), "[S]\nK=1\nJ=3\n"); // the outside edit raced with ours and lost
    std::ofstream(ini, std::ios::binary) << "[S]\nK=4444\n";
    EXPECT_EQ(profile::find(ini, "S", "K"), "4444");
}

TEST_F(ProfileFile, FailedWritesReportFalseAndChangeNothing) {
    put("[S]\nK=1\n");
    ::chmod(ini.c_str(), 0444);
    EXPECT_FALSE(profile::writeString(ini, "S", "K", "2"));
    EXPECT_EQ(content(), "[S]\nK=1\n");
    EXPECT_EQ(profile::find(ini, "S", "K"), "1");
    ::chmod(ini.c_str(), 0644);
    if (::geteuid() != 0) { // root reads anything
        ::chmod(ini.c_str(), 0200);
        profile::forget(ini);
        EXPECT_EQ(profile::find(ini, "S", "K"), std::nullopt);
        EXPECT_FALSE(profile::writeString(ini, "S", "J", "2")); // would lose the unread content
        ::chmod(ini.c_str(), 0644);
    }
    EXPECT_FALSE(profile::writeString((dir / "no-such-folder" / "x.ini").string(), "S", "K", "1"));
    EXPECT_FALSE(profile::writeString(ini, "S", "K", "two\nlines"));
    EXPECT_FALSE(profile::writeString(ini, "S", "A=B", "1"));
    EXPECT_FALSE(profile::writeString(ini, "S]", "K", "1"));
    EXPECT_FALSE(profile::writeString(ini, "S", "", "1"));
    EXPECT_FALSE(profile::writeStrings(ini, "S", {{"Good", "1"}, {"Bad\n", "2"}}));
    EXPECT_EQ(content(), "[S]\nK=1\n");
}

TEST_F(ProfileFile, WritesKeepModeAndFollowLinks) {
    const fs::path real = dir / "real.ini";
    std::ofstream(real) << "[S]\nK=1\n";
    ::chmod(real.c_str(), 0600);
    fs::create_symlink(real, ini);
    ASSERT_TRUE(profile::writeString(ini, "S", "K", "2"));
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(profile::find(real.string(), "S", "K"), "2");
    struct stat st{};
    ::stat(real.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
