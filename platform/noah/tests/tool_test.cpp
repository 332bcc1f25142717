/*
 * Runs the command-line tool as a child process through a shell and checks its exit code, output
 * and error text. The fixture gives a test its own folder and a store path in it, where no file
 * stands until a command makes one. State builds up across the calls of one test, so order
 * matters: a client comes before its session, and a session before its action. Some tests then
 * open the same file through `noah::Store` to see what was really kept. Exit code 2 stands for a
 * usage error, 1 for work that failed, 0 for success.
 */
#include "noah/store.h"

#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace noah = zam::noah;

namespace {

struct Result {
    // It is -1 when the process did not exit by itself, for example when a signal ended it, so it
    // cannot match the codes 0, 1 and 2.
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so an empty result does not show that the
// file exists.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NoahTool : public ::testing::Test {
protected:
    // Runs the tool on `store` (the fixture's store unless given); the status is the exit code.
    Result tool(const std::string& args, const std::optional<std::filesystem::path>& store = std::nullopt) {
        // popen passes on one stream, so standard error goes to a file. The redirection empties
        // that file at the start of a run, hence `err` holds the text of this run alone.
        const auto errFile = dir / "stderr";
        // The shell parses the whole line. The paths stand in single quotes, while `args` goes in
        // bare so that a test can quote words itself or use `$(...)`.
        const std::string cmd = std::string("'") + NOAH_TOOL_PATH + "' --db '" + store.value_or(db).string() + "' " +
                                args + " 2>'" + errFile.string() + "'";
        Result r{0, {}, {}};
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
        // pclose waits for the process to end; the error file is read after it, when its text is
        // complete.
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = slurp(errFile);
        return r;
    }
    std::string file(const std::string& name, std::size_t size, char fill) {
        const auto path = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the tool reads it.
        std::ofstream(path, std::ios::binary) << std::string(size, fill);
        return path.string();
    }

    zam::testing::TempDir dir;
    // Initialised from `dir`, so it must stay declared after it. This forms the path and makes no
    // file.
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
    // The columns are session 1, action 1, code 1, format 200, private version 3 and creator 55.
    // Code and format were not given, so these are the tool's defaults.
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
    ASSERT_EQ(tool("create-client 1 A B").status, 0);
    EXPECT_EQ(tool("frobnicate").status, 2);
    EXPECT_EQ(tool("create-session 99").status, 1);  // no such client
    const auto taken = tool("create-client 1 C D");
    EXPECT_EQ(taken.status, 1);
    // The exact match also shows that a failed job prints neither the usage text nor the notice
    // about a new store.
    EXPECT_EQ(taken.err, "noah-tool: client 1 exists\n");
    const auto unknown = tool("list 9999");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "") << "the table header came before the error";
    EXPECT_NE(unknown.err.find("9999"), std::string::npos);
}

// Reading commands and usage errors never make a store; making commands do, and say so once.
TEST_F(NoahTool, AMissingStoreIsMadeOnlyByTheCommandsThatMakeThings) {
    // Status 1 stands for a well-formed command that fails, 2 for one that `parse` refuses as
    // wrongly typed. The `store` line is well formed but names an unreadable file, which gives 1
    // while the store is still unopened.
    const struct {
        const char* args;
        int status;
    } refused[] = {
        {"clients", 1}, {"list 1", 1}, {"dump 1 1 1", 1}, {"selection", 1}, {"select-user 1", 1},
        {"clinets", 2}, {"create-client x A B", 2}, {"create-client 1", 2}, {"store 1 1 /nonexistent", 1},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args);
        const auto r = tool(c.args);
        EXPECT_EQ(r.status, c.status);
        // The `store` case is left out because its message names the file it could not read, not
        // the store.
        if (c.status == 1 && std::string(c.args).rfind("store", 0) != 0) {
            EXPECT_NE(r.err.find(db.string()), std::string::npos) << r.err;
        }
        EXPECT_FALSE(std::filesystem::exists(db));
    }
    const auto made = tool("create-client 7 Ann Lee");
    EXPECT_EQ(made.status, 0);
    EXPECT_NE(made.err.find("new Noah store " + db.string()), std::string::npos) << made.err;
    const auto again = tool("create-session 7");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(tool("clients").out, "7\tAnn\tLee\tunset\n");
}

// Each birth date as it was given, 1 January 1970 and the days around it too; none as "unset".
TEST_F(NoahTool, ListsEachBirthDateAsGivenAndNoneAsUnset) {
    // Counted in days from 1 January 1970 these dates are 0, -1 and 1. The day 0 would be lost if
    // zero meant "no date"; client 2, given no date, is the one to show "unset".
    for (const char* args : {"create-client 1 Ann Lee 1970-01-01", "create-client 2 Bo Ek",
                             "create-client 3 Cy Dee 1969-12-31", "create-client 4 Di Fay 1970-01-02"})
        ASSERT_EQ(tool(args).status, 0) << args;
    EXPECT_EQ(tool("clients").out, "1\tAnn\tLee\t1970-01-01\n2\tBo\tEk\tunset\n3\tCy\tDee\t1969-12-31\n"
                                   "4\tDi\tFay\t1970-01-02\n");
}

// Names that would break the listings' lines, and a birth in the future, make no store.
TEST_F(NoahTool, RefusesNamesAndBirthDatesNoClientHas) {
    struct Case {
        const char* args;
        const char* says;
    };
    // The shell runs `printf` inside double quotes, so the tool receives a real tab or line feed
    // within a single argument.
    const Case cases[] = {
        {"create-client 5 '' Lee", "FIRST must not be empty"},
        {"create-client 5 Ann ''", "LAST must not be empty"},
        {"create-client 5 \"$(printf 'Ann\\tMarie')\" Lee", "FIRST must not hold a tab or a line break"},
        {"create-client 5 Ann \"$(printf 'Lee\\nSmith')\"", "LAST must not hold a tab or a line break"},
        {"create-client 5 Ann Lee 2999-01-01", "BIRTH 2999-01-01 is after today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("noah-tool: ") + c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(db));
    }
    // --db without its file.
    const auto cmd = std::string("'") + NOAH_TOOL_PATH + "' --db 2>&1";
    // The `tool` helper puts a path after `--db`, so this command is run by hand. `2>&1` brings
    // the error text into the one pipe.
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::string out;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 2);
    EXPECT_NE(out.find("noah-tool: --db needs a file"), std::string::npos) << out;
}

// Whatever else stands at the store's path stays as it was, byte for byte.
TEST_F(NoahTool, AFileThatIsNotAStoreIsLeftAsItWas) {
    std::string otherDatabase;
    {
        // Another program's SQLite database.
        const auto path = dir / "other.sqlite";
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep')", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
        otherDatabase = slurp(path);
    }
    // The cut store is the first ten characters of SQLite's file header, "SQLite for". The length
    // 16 is passed because the literal holds a zero byte that would otherwise end the string.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"one byte", "x"},
        {"text", "Client list, exported by hand\nAnn Lee 1950-03-04\n"},
        {"a cut store", std::string("SQLite format 3\0", 16).substr(0, 10)},
        {"another program's database", otherDatabase},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const auto path = dir / "store.bin";
        std::ofstream(path, std::ios::binary) << f.bytes;
        // `clients` opens the store as existing only, the other two with leave to create it, so
        // both ways of opening must refuse the file.
        for (const char* args : {"clients", "create-client 1 A B", "select 1"}) {
            const auto r = tool(args, path);
            EXPECT_EQ(r.status, 1) << args;
            EXPECT_NE(r.err.find(path.string() + " is not a Noah store"), std::string::npos) << r.err;
        }
        EXPECT_EQ(slurp(path), f.bytes);
        EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
        std::filesystem::remove(path);
    }
    // An empty file may become a store.
    std::ofstream(db, std::ios::binary).flush();
    EXPECT_EQ(tool("create-client 1 A B").status, 0);
    EXPECT_EQ(noah::Store(db).clients().size(), 1u);
}

// A number that does not fit its field is refused before anything is written.
TEST_F(NoahTool, NumbersOutsideTheirFieldsAreRefused) {
    ASSERT_EQ(tool("create-client 5 A B").status, 0);
    ASSERT_EQ(tool("create-session 5").status, 0);
    const auto pub = file("pub.bin", 8, '\x01');
    // Several values would look valid if cut to their field: 4294967297 is 2^32 + 1 and would
    // become session 1, which exists here, and 70000 would become code 4464. Others lie one step
    // outside a limit, such as 2147483648 and -32769.
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"create-client 99999999999 A B", "NUMBER 99999999999 is out of range (-2147483648 to 2147483647)"},
        {"create-client 2147483648 A B", "NUMBER 2147483648 is out of range"},
        {"create-session 99999999999999999999", "CLIENT 99999999999999999999 is out of range"},
        {"store 5 1 " + pub + " --code 70000", "--code 70000 is out of range (-32768 to 32767)"},
        {"store 5 1 " + pub + " --format -32769", "--format -32769 is out of range"},
        {"store 5 1 " + pub + " --private-version 40000", "--private-version 40000 is out of range"},
        {"store 5 1 " + pub + " --creator 3000000000", "--creator 3000000000 is out of range"},
        {"store 5 4294967297 " + pub, "SESSION 4294967297 is out of range"},
        {"select 5 1 4294967296", "ACTION 4294967296 is out of range"},
        {"dump 5 1 1x", "ACTION: not a number: 1x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = tool(c.args);
        EXPECT_EQ(r.status, 2);
        // A match at position 0 is asked for, so the message must come first; the usage text may
        // follow it.
        EXPECT_EQ(r.err.rfind("noah-tool: " + c.message, 0), 0u) << r.err;
    }
    // One client, no action and no selection: the refused commands left nothing, and creating a
    // client or session does not select it.
    noah::Store store(db);
    ASSERT_EQ(store.clients().size(), 1u);
    EXPECT_TRUE(store.listActions(5).empty());
    EXPECT_FALSE(store.selection().clientNumber);
}

} // namespace
