// The coupler values file: reading what the RECD window shows, saving it whole or not at all.
#include "realear/coupler.h"

#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <sys/resource.h>

namespace zam::realear {
namespace {

// Checks that a coupler row survives the trip through its file and that a bad file or a failed
// save changes nothing. The tests build file images with bytesOf, put them in a temporary folder
// through write, and then compare the row that ReadFromFile fills or the raw bytes that SaveToFile
// leaves. A full image is eleven 32-bit floats, ten values and then the level, so 44 bytes.
// Messages land in the record of a scripted box, which keeps growing until a test clears it.
std::string bytesOf(const std::vector<float>& items) {
    std::string out;
    for (float f : items) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        // The shifts put the low byte first whatever the machine's own byte order: 1.0f is
        // 0x3F800000 and becomes 00 00 80 3F.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
    }
    return out;
}

class CouplerFile : public ::testing::Test {
protected:
    std::string path() const { return (dir_ / "coupler.dat").string(); }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next read. Opening also truncates, so a short image keeps no tail of a longer one before
    // it.
    void write(const std::string& bytes) { std::ofstream(path(), std::ios::binary) << bytes; }
    std::string contents() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A row as the window shows it before reading.
    static CouplerRow designRow() {
        CouplerRow r;
        // No file in these tests yields a dash, so a row that still equals this one shows that a
        // refused read wrote nothing.
        r.values.fill("-");
        r.level = "70";
        return r;
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : ui_.messages().shown) out.push_back(m.text);
        return out;
    }

    testing::TempDir dir_;
    ui::ScriptedUi ui_;
};

// The ten values without the level, which the tests append as the eleventh item. The fractions at
// both ends show whether decimals survive.
const std::vector<float> kValues{58.3f, 60, 61.5f, 62, 63, 64, 65, 66, 67, 68.5f};

TEST_F(CouplerFile, ReadsTheElevenItems) {
    struct Case {
        const char* name;
        float level;
        std::string extra;
        std::string levelBox;
    };
    const Case cases[] = {
        {"level 70", 70, "", "70"},
        {"level 0 leaves the box", 0, "", "65"},
        {"level 64.5 is 64", 64.5f, "", "64"},
        {"a longer file gives its first eleven", 55, bytesOf({99, 98}), "55"},
    };
    for (const auto& c : cases) {
        auto items = kValues;
        items.push_back(c.level);
        write(bytesOf(items) + c.extra);
        CouplerRow row = designRow();
        // None of the cases stores 65 as its level, so the level 0 case is seen to leave the box
        // alone and the others to overwrite it.
        row.level = "65";
        EXPECT_TRUE(ReadFromFile(row, path())) << c.name;
        EXPECT_EQ(row.values[0], "58.3") << c.name;
        EXPECT_EQ(row.values[1], "60") << c.name;
        EXPECT_EQ(row.values[9], "68.5") << c.name;
        EXPECT_EQ(row.level, c.levelBox) << c.name;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(CouplerFile, AMissingOrEmptyFileIsNoValues) {
    CouplerRow row = designRow();
    EXPECT_FALSE(ReadFromFile(row, path()));
    // The first read creates the missing file at zero length, so the second read meets an empty
    // one. Both return false without a message.
    EXPECT_TRUE(std::filesystem::exists(path()));
    EXPECT_EQ(std::filesystem::file_size(path()), 0u);
    EXPECT_FALSE(ReadFromFile(row, path()));
    EXPECT_EQ(row.values, designRow().values);
    EXPECT_EQ(row.level, "70");
    EXPECT_TRUE(messages().empty());
}

TEST_F(CouplerFile, AShortOrBadFileFillsNothingAndSaysWhy) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Index 10 is the level and 0 to 9 are the values; a higher index would write past the eleven
    // items.
    auto with = [](size_t i, float v) {
        auto items = kValues;
        items.push_back(70);
        items[i] = v;
        return bytesOf(items);
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first three are too short, 43 bytes being one under a full file. The others have the
    // full length but hold one item that is not finite or is too large, so the length alone does
    // not let a file through.
    const Case cases[] = {
        {"20 bytes", bytesOf({1, 2, 3, 4, 5})},
        {"1 byte", std::string(1, '\0')},
        {"43 bytes", with(0, 1).substr(0, 43)},
        {"a NaN", with(3, nan)},
        {"an infinity", with(0, std::numeric_limits<float>::infinity())},
        {"a value of 400", with(5, 400)},
        {"a level of 1e9", with(10, 1e9f)},
    };
    for (const auto& c : cases) {
        ui_.messages().shown.clear();
        write(c.bytes);
        CouplerRow row = designRow();
        EXPECT_FALSE(ReadFromFile(row, path())) << c.name;
        EXPECT_EQ(row.values, designRow().values) << c.name;
        EXPECT_EQ(row.level, "70") << c.name;
        ASSERT_EQ(messages().size(), 1u) << c.name;
        // Searching from position 0 tests the start of the message only; the reason after the path
        // is left open.
        EXPECT_EQ(messages()[0].rfind("ReadFromFile_ERR: " + path(), 0), 0u) << messages()[0];
        EXPECT_EQ(contents(), c.bytes) << c.name;
    }
}

TEST_F(CouplerFile, SaveRoundTripsAndRewritesTheWholeFile) {
    // Five floats are on disk first, so the 44 bytes found later show that the old content was
    // replaced whole.
    write(bytesOf({1, 2, 3, 4, 5}));
    CouplerRow row;
    row.values = {"58.3", "60", "61.5", "62", "63", "64", "65", "66", "67", "68.5"};
    row.level = "65";
    // The second argument decides about the reminder: 40 brings none, 0 brings it.
    EXPECT_TRUE(SaveToFile(row, 40, path()));
    EXPECT_EQ(std::filesystem::file_size(path()), 44u);
    EXPECT_TRUE(messages().empty());
    CouplerRow back = designRow();
    EXPECT_TRUE(ReadFromFile(back, path()));
    EXPECT_EQ(back.values, row.values);
    EXPECT_EQ(back.level, "65");
    // On an MQ2 the reminder follows.
    EXPECT_TRUE(SaveToFile(row, 0, path()));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "PLEASE DON'T FORGET TO REDO THE COUPLER MEASUREMENTS IF YOU ADJUST THE POTS ON MQ2"});
    EXPECT_EQ(ui_.messages().shown[0].caption, "KORVA NOAH Audiometer Module");
}

TEST_F(CouplerFile, AFailedSaveLeavesTheOldFileByteForByte) {
    auto items = kValues;
    items.push_back(70);
    const std::string old = bytesOf(items);
    CouplerRow good;
    good.values = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    good.level = "60";

    // An empty box.
    write(old);
    CouplerRow empty = good;
    empty.values[4] = "";
    EXPECT_FALSE(SaveToFile(empty, 40, path()));
    EXPECT_EQ(contents(), old);

    // A file-size limit that the new file runs into.
    {
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the
        // limit fail with an error that SaveToFile can report.
        sigaction(SIGXFSZ, &ignore, &before);
        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        // Twenty bytes lie under the 44 needed. Only the soft limit is lowered, so it can be
        // raised again without privileges.
        small.rlim_cur = 20;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved = SaveToFile(good, 40, path());
        // The limit holds for the whole process, so it goes back up before the checks, whose own
        // output could run into it.
        setrlimit(RLIMIT_FSIZE, &was);
        sigaction(SIGXFSZ, &before, nullptr);
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1); // no file left beside it

    // A folder that is gone.
    EXPECT_FALSE(SaveToFile(good, 40, (dir_ / "gone" / "coupler.dat").string()));
    const auto shown = messages();
    // One message for each failure: the empty box, the size limit and the missing folder.
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& m : shown) EXPECT_EQ(m.rfind("SaveToFile_ERR: ", 0), 0u) << m;
}

} // namespace
} // namespace zam::realear
