#include "noah/store.h"

#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace noah = zam::noah;

namespace {

struct Result {
    int status;
    std::string out;
};

class NoahTool : public ::testing::Test {
protected:
    Result tool(const std::string& args) {
        const std::string cmd = std::string("'") + NOAH_TOOL_PATH + "' --db '" + db.string() + "' " + args + " 2>&1";
        Result r{0, {}};
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
        r.status = pclose(p);
        return r;
    }
    std::string file(const std::string& name, std::size_t size, char fill) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << std::string(size, fill);
        return path.string();
    }

    zam::testing::TempDir dir;
    std::filesystem::path db = dir / "noah.sqlite";
};

TEST_F(NoahTool, SetsUpAClientAndLoadsOutsideDataAsAnAction) {
    ASSERT_EQ(tool("create-client 1234 Ann \"O'Neil\" 1950-03-04").status, 0);
    EXPECT_EQ(tool("create-session 1234").out, "1\n");
    const auto pub = file("pub.bin", 36128, '\x01');
    const auto prv = file("prv.bin", 1506, '\x02');
    const auto stored = tool("store 1234 1 '" + pub + "' '" + prv + "' --private-version 3 --creator 55 --description 'two words'");
    ASSERT_EQ(stored.status, 0) << stored.out;
    EXPECT_EQ(stored.out, "1\n");
    ASSERT_EQ(tool("select 1234 1 1").status, 0);

    const auto list = tool("list 1234").out;
    EXPECT_NE(list.find("1\t1\t1\t200\t3\t55\t"), std::string::npos) << list;
    EXPECT_NE(list.find("\t36128\t1506\ttwo words\n"), std::string::npos) << list;
    const auto dump = tool("dump 1234 1 1").out;
    EXPECT_NE(dump.find("public: 36128 bytes\n000000  01 01"), std::string::npos);
    EXPECT_NE(dump.find("private: 1506 bytes\n000000  02 02"), std::string::npos);

    noah::Store store(db);
    const auto sel = store.selection();
    EXPECT_EQ(sel.clientNumber, 1234);
    EXPECT_EQ(sel.actionNumber, 1);
    EXPECT_EQ(store.clients().at(0).lastName, "O'Neil");
}

TEST_F(NoahTool, RefusesWhatItCannotDo) {
    EXPECT_EQ(WEXITSTATUS(tool("frobnicate").status), 2);
    EXPECT_EQ(WEXITSTATUS(tool("create-session 99").status), 1);  // no such client
    ASSERT_EQ(tool("create-client 1 A B").status, 0);
    EXPECT_EQ(WEXITSTATUS(tool("create-client 1 C D").status), 1);  // number taken
}

} // namespace
