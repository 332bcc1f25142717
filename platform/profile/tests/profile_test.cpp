#include "profile/profile.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <optional>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace profile = zam::profile;

// The layer's flushes pass through here (this definition comes before the C library's), so a
// test sees which files were flushed and can make a flush fail.
namespace {
std::atomic<bool> watchFlushes{false};
std::atomic<int> flushFailures{0}; // how many of the next flushes fail
std::vector<ino_t> flushedFiles;   // regular files flushed while watched
} // namespace

extern "C" int fsync(int fd) {
    if (watchFlushes) {
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) flushedFiles.push_back(st.st_ino);
        if (flushFailures > 0) {
            --flushFailures;
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

struct WatchedFlushes {
    explicit WatchedFlushes(int failures = 0) {
        flushedFiles.clear();
        flushFailures = failures;
        watchFlushes = true;
    }
    ~WatchedFlushes() {
        watchFlushes = false;
        flushFailures = 0;
    }
};

// Files may grow to `bytes` at most while it lives; a write past that fails (EFBIG) instead of
// ending the process. Root is held to it too.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
};

size_t entriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

ino_t inodeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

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
    // Several sections: in the given order, an existing one updated in place, the second of
    // two equal keys winning.
    ASSERT_TRUE(profile::writeSections(ini, {{"Aid Type", {{"Linear", "1"}}},
                                             {"com ports", {{"Analyzer Port", "3"}}},
                                             {"Manufacturer Type", {{"Hearing Aid", "1"}, {"Hearing Aid", "5"}}}}));
    EXPECT_EQ(content(), "[Com Ports]\nAnalyzer Port=3\nAudiometer Port=2\n[Aid Type]\nLinear=1\n"
                         "[Manufacturer Type]\nHearing Aid=5\n");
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
    EXPECT_FALSE(profile::writeString((dir / "no-such-folder" / "x.ini").string(), "S", "K", "1"));
    EXPECT_FALSE(profile::writeString(ini, "S", "K", "two\nlines"));
    EXPECT_FALSE(profile::writeString(ini, "S", "A=B", "1"));
    EXPECT_FALSE(profile::writeString(ini, "S]", "K", "1"));
    EXPECT_FALSE(profile::writeString(ini, "S", "", "1"));
    EXPECT_FALSE(profile::writeStrings(ini, "S", {{"Good", "1"}, {"Bad\n", "2"}}));
    EXPECT_FALSE(profile::writeSections(ini, {{"S", {{"K", "5"}}}, {"T]", {{"K", "1"}}}})); // all or nothing
    EXPECT_EQ(content(), "[S]\nK=1\n");
}

// A write of what the file already holds leaves the file as it is; one changed value rewrites.
TEST_F(ProfileFile, AnUnchangedWriteLeavesTheFileAlone) {
    put("[S]\nK=1\nL = two \n");
    struct stat before{};
    ::stat(ini.c_str(), &before);
    EXPECT_TRUE(profile::writeString(ini, "S", "K", "1"));
    EXPECT_TRUE(profile::writeStrings(ini, "S", {{"k", "1"}, {"L", "two"}}));
    struct stat after{};
    ::stat(ini.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(content(), "[S]\nK=1\nL = two \n");
    EXPECT_TRUE(profile::writeStrings(ini, "S", {{"K", "1"}, {"L", "three"}}));
    EXPECT_EQ(profile::find(ini, "S", "L"), "three");
    // A file changed behind the cache is read again before the comparison.
    put("[S]\nK=9\n");
    EXPECT_TRUE(profile::writeString(ini, "S", "K", "1"));
    EXPECT_EQ(content(), "[S]\nK=1\n");
}

TEST_F(ProfileFile, WritesKeepModeAndFollowLinks) {
    const fs::path real = dir / "real.ini";
    std::ofstream(real) << "[S]\nK=1\n";
    ::chmod(real.c_str(), 0640); // not 0600: that is what a fresh temporary file has anyway
    fs::create_symlink(real, ini);
    ASSERT_TRUE(profile::writeString(ini, "S", "K", "2"));
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(profile::find(real.string(), "S", "K"), "2");
    struct stat st{};
    ::stat(real.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A write that cannot finish: the old file stays byte for byte, no temporary file is left, and
// the next read sees the old value.
struct FailingWrite {
    const char* name;
    bool sizeLimit; // else the flush of the new file fails
};

void PrintTo(const FailingWrite& c, std::ostream* os) { *os << c.name; }

class FailedReplacement : public ProfileFile, public ::testing::WithParamInterface<FailingWrite> {};

TEST_P(FailedReplacement, LeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "; the clinic's own comment, long enough to be cut by a small limit\n[S]\nK=1\n";
    put(old);
    bool written = true;
    {
        std::optional<FileSizeLimit> limit;
        std::optional<WatchedFlushes> flushes;
        if (GetParam().sizeLimit) limit.emplace(old.size() + 8); // the write stops part-way
        else flushes.emplace(1);
        written = profile::writeString(ini, "S", "Audiometer Port", "A value that makes the file grow past the limit");
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(content(), old);
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file is left behind";
    EXPECT_EQ(profile::find(ini, "S", "Audiometer Port"), std::nullopt);
    EXPECT_EQ(profile::find(ini, "S", "K"), "1");
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedReplacement,
                         ::testing::Values(FailingWrite{"FileSizeLimit", true}, FailingWrite{"FlushFails", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, WriteIsANewFileFlushedBeforeItTakesTheName) {
    put("[S]\nK=1\n");
    const ino_t before = inodeOf(ini);
    std::ifstream held(ini, std::ios::binary); // a reader that opened the old file
    {
        WatchedFlushes flushes;
        ASSERT_TRUE(profile::writeString(ini, "S", "K", "2"));
        const ino_t now = inodeOf(ini);
        EXPECT_NE(now, before) << "written in place";
        EXPECT_NE(std::find(flushedFiles.begin(), flushedFiles.end(), now), flushedFiles.end())
            << "the new file was not flushed";
    }
    std::stringstream s;
    s << held.rdbuf();
    EXPECT_EQ(s.str(), "[S]\nK=1\n") << "the old file must stay whole for whoever holds it";
    EXPECT_EQ(content(), "[S]\nK=2\n");
}

// As root the permission bits do not stop a read, so the check runs in a child that has become
// an unprivileged user (or stays the unprivileged user the suite runs as).
TEST_F(ProfileFile, UnreadableFileIsNeverWrittenOver) {
    const std::string old = "[S]\nK=1\n";
    put(old);
    ::chmod(ini.c_str(), 0200);
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(10);
        if (::access(ini.c_str(), R_OK) == 0) ::_exit(11); // the permission bits would not hold
        profile::forget(ini);
        if (profile::find(ini, "S", "K")) ::_exit(1);
        if (profile::writeString(ini, "S", "J", "2")) ::_exit(2); // would lose the unread content
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read, 2: written over, 10/11: could not drop privileges";
    ::chmod(ini.c_str(), 0644);
    EXPECT_EQ(content(), old);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

} // namespace
