// Birth dates in the Noah store: a client without one is kept apart from every date, also from
// 1 January 1970, day 0 of the store's clock; a store of schema version 1, which kept a missing
// birth date as day 0, is upgraded with everything else it holds.
#include "noah/noah.h"

#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace noah = zam::noah;
using namespace std::chrono;

namespace {

constexpr std::int32_t kModule = 2301;

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::int64_t secondsOf(sys_days day) { return duration_cast<seconds>(day.time_since_epoch()).count(); }

// The file as SQL sees it, outside the store: what another build wrote, what the file holds.
class RawFile {
public:
    explicit RawFile(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    }
    ~RawFile() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) ADD_FAILURE() << message;
        sqlite3_free(message);
    }
    // Every row, its columns joined by "|" ("NULL" for NULL), the rows by "; ".
    std::string rows(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << ": " << sql;
            return {};
        }
        std::string out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!out.empty()) out += "; ";
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (i) out += "|";
                const auto* text = sqlite3_column_text(st, i);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Tables, columns, keys and indexes, as SQLite describes them.
std::string schemaOf(const std::filesystem::path& path) {
    RawFile f(path);
    std::string out = f.rows("SELECT type, name, tbl_name FROM sqlite_master ORDER BY name") + "\n";
    for (const char* table : {"users", "clients", "sessions", "actions", "selection"}) {
        const std::string t = table;
        out += t + ": " + f.rows("PRAGMA table_info(" + t + ")") + "\n  keys: " +
               f.rows("PRAGMA foreign_key_list(" + t + ")") + "\n  indexes: " +
               f.rows("SELECT name, \"unique\", origin FROM pragma_index_list('" + t + "') ORDER BY name") + "\n";
    }
    return out;
}

// The schema that version 1 made, as it made it.
constexpr const char* kVersion1Schema = R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  initials TEXT NOT NULL);
CREATE TABLE clients(
  id INTEGER PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  birth_date INTEGER NOT NULL,
  next_session_number INTEGER NOT NULL DEFAULT 1);
CREATE TABLE sessions(
  id INTEGER PRIMARY KEY,
  client_id INTEGER NOT NULL REFERENCES clients(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  date INTEGER NOT NULL,
  next_action_number INTEGER NOT NULL DEFAULT 1,
  UNIQUE(client_id, number));
CREATE TABLE actions(
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  code INTEGER,
  format INTEGER NOT NULL,
  private_version INTEGER NOT NULL,
  date INTEGER NOT NULL,
  second_date INTEGER NOT NULL,
  time INTEGER NOT NULL,
  creator INTEGER NOT NULL,
  action_kind INTEGER NOT NULL,
  parent_number INTEGER NOT NULL,
  description TEXT NOT NULL,
  public_data BLOB,
  private_data BLOB,
  UNIQUE(session_id, number));
CREATE INDEX actions_types ON actions(session_id, code, format);
CREATE TABLE selection(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  client_id INTEGER REFERENCES clients(id) ON DELETE SET NULL,
  session_id INTEGER REFERENCES sessions(id) ON DELETE SET NULL,
  action_id INTEGER REFERENCES actions(id) ON DELETE SET NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL);
INSERT INTO selection(id) VALUES(1);
PRAGMA user_version = 1;
)sql";

const sys_days kBo = 1958y / April / 23;
const sys_days kCy = 1969y / December / 31;

// A version 1 store as that build filled it: client 1001 made without a birth date (day 0),
// 1002 and 1003 with theirs; row ids that are not the numbers, sessions and actions of two
// clients, a user and a selection that point at rows.
void writeVersion1Store(const std::filesystem::path& path, const std::string& more = "") {
    RawFile f(path);
    f.exec(kVersion1Schema);
    f.exec("INSERT INTO users(id, name, initials) VALUES(4, 'Dr. Jane Roe', 'JR');"
           "INSERT INTO clients(id, number, first_name, last_name, birth_date, next_session_number) VALUES"
           " (5, 1001, 'Ann', 'Lee', 0, 3),"
           " (9, 1002, 'Bo', 'Ek', " + std::to_string(secondsOf(kBo)) + ", 1),"
           " (12, 1003, 'Cy', 'Dee', " + std::to_string(secondsOf(kCy)) + ", 2);"
           "INSERT INTO sessions(id, client_id, number, date, next_action_number) VALUES"
           " (20, 5, 1, 1000, 1), (21, 5, 2, 0, 2), (22, 12, 1, 86400, 3);"
           "INSERT INTO actions(id, session_id, number, code, format, private_version, date, second_date, time,"
           " creator, action_kind, parent_number, description, public_data, private_data) VALUES"
           " (30, 21, 1, 1, 200, 3, 0, 0, 0, 2301, 0, 0, 'Korva', x'0102', NULL),"
           " (31, 22, 2, NULL, 100, 0, 86400, 172800, 3600, 7, 52, 1, 'two', x'', x'ff');"
           "UPDATE selection SET client_id = 5, session_id = 21, action_id = 30, user_id = 4 WHERE id = 1;" +
           more);
}

const char* const kVersion1Rows[] = {
    "SELECT id, number, first_name, last_name, birth_date, next_session_number FROM clients ORDER BY id",
    "SELECT * FROM sessions ORDER BY id", "SELECT * FROM actions ORDER BY id", "SELECT * FROM users",
    "SELECT * FROM selection"};

struct BirthCase {
    const char* name;
    std::optional<noah::Date> birth;
    const char* column;  // what the file holds
};

const BirthCase kBirths[] = {
    {"no birth date", std::nullopt, "NULL"},
    {"1969-12-31", sys_days{1969y / December / 31}, "-86400"},
    {"1970-01-01", sys_days{1970y / January / 1}, "0"},
    {"1970-01-02", sys_days{1970y / January / 2}, "86400"},
};

TEST(NoahBirthDates, NoneAndTheDaysAroundDayZeroEachComeBackAsTheyWereStored) {
    zam::testing::TempDir dir;
    const auto path = dir / "noah.sqlite";
    {
        noah::Store store(path);
        std::int32_t number = 1;
        for (const BirthCase& c : kBirths) store.createClient({number++, "Ann", "Lee", c.birth});
    }
    const std::size_t n = std::size(kBirths);
    {
        // From a reopened file, through the administration and through the module's objects.
        noah::ModuleServer server({path, kModule});
        const auto clients = server.store().clients();
        ASSERT_EQ(clients.size(), n);
        RawFile raw(path);
        for (std::size_t i = 0; i < n; ++i) {
            const BirthCase& c = kBirths[i];
            SCOPED_TRACE(c.name);
            const auto number = static_cast<std::int32_t>(i + 1);
            EXPECT_EQ(clients[i].birthDate, c.birth);
            server.store().select({number, std::nullopt, std::nullopt, std::nullopt});
            const auto current = server.currentClient();
            ASSERT_TRUE(current);
            EXPECT_EQ(current->birthDate(), c.birth);
            EXPECT_EQ(raw.rows("SELECT birth_date FROM clients WHERE number = " + std::to_string(number)), c.column);
        }
        // Each written over the next: a date over none, none over a date, day 0 over another.
        for (std::size_t i = 0; i < n; ++i)
            server.updateClient({static_cast<std::int32_t>(i + 1), "Ann", "Lee", kBirths[(i + 1) % n].birth});
    }
    noah::Store store(path, noah::Store::Open::ExistingOnly);
    const auto clients = store.clients();
    ASSERT_EQ(clients.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(clients[i].birthDate, kBirths[(i + 1) % n].birth) << kBirths[i].name;
}

// The upgrade of a version 1 store: its day-0 birth dates become none, as they were written;
// every other row and value, the row ids the other tables refer to, the selection and the
// next numbers stay; the schema is a new store's, foreign keys acting as before.
TEST(NoahBirthDates, AStoreOfVersionOneOpensWithItsDayZeroBirthDatesAsNone) {
    zam::testing::TempDir dir;
    const auto path = dir / "noah.sqlite";
    writeVersion1Store(path);
    std::vector<std::string> before;
    {
        RawFile raw(path);
        for (const char* sql : kVersion1Rows) before.push_back(raw.rows(sql));
    }
    {
        noah::ModuleServer server({path, kModule});
        noah::Store& store = server.store();
        EXPECT_EQ(store.schemaVersion(), 2);
        const auto clients = store.clients();
        ASSERT_EQ(clients.size(), 3u);
        EXPECT_EQ(clients[0].number, 1001);
        EXPECT_EQ(clients[0].birthDate, std::nullopt);
        EXPECT_EQ(clients[1].birthDate, noah::Date(kBo));
        EXPECT_EQ(clients[2].birthDate, noah::Date(kCy));
        const auto current = server.currentClient();
        ASSERT_TRUE(current) << "the selection lost its client";
        EXPECT_EQ(current->birthDate(), std::nullopt);
        EXPECT_EQ(current->sessions()->count(), 2);

        RawFile raw(path);
        std::vector<std::string> after;
        for (const char* sql : kVersion1Rows) after.push_back(raw.rows(sql));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0], "5|1001|Ann|Lee|NULL|3; 9|1002|Bo|Ek|" + std::to_string(secondsOf(kBo)) + "|1; 12|1003|Cy|Dee|" +
                                std::to_string(secondsOf(kCy)) + "|2");
        for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << kVersion1Rows[i];

        const auto kept = store.readAction(1003, 1, 2);
        EXPECT_EQ(kept.code, std::nullopt);
        EXPECT_EQ(kept.publicData, noah::ByteArray{});
        EXPECT_EQ(kept.privateData, noah::ByteArray{0xff});
        EXPECT_EQ(kept.date, noah::Date(seconds(86400)));
        // The next numbers go on from where they were.
        EXPECT_EQ(store.createSession(1001, {}), 3);
        EXPECT_EQ(store.createSession(1002, {}), 1);
        EXPECT_EQ(store.storeAction(1001, 2, {}), 2);
        // The upgraded column takes 1 January 1970 and none.
        server.updateClient({1001, "Ann", "Lee", sys_days{1970y / January / 1}});
        server.updateClient({1002, "Bo", "Ek", std::nullopt});
        // Removing a session removes its actions and clears the selection's hold on them.
        store.removeSession(1001, 2);
        EXPECT_EQ(raw.rows("SELECT count(*) FROM actions WHERE session_id = 21"), "0");
        EXPECT_EQ(raw.rows("SELECT client_id, session_id, action_id, user_id FROM selection"), "5|NULL|NULL|4");
    }
    EXPECT_EQ(schemaOf(path), [&] {
        const auto fresh = dir / "fresh.sqlite";
        noah::Store{fresh};
        return schemaOf(fresh);
    }());
    // Opened again, the store is not upgraded again: its 1970 date stays a date.
    noah::Store store(path, noah::Store::Open::ExistingOnly);
    const auto clients = store.clients();
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_EQ(clients[0].birthDate, noah::Date(sys_days{1970y / January / 1}));
    EXPECT_EQ(clients[1].birthDate, std::nullopt);
}

// An upgrade that cannot finish leaves the file as it was, byte for byte, and the store unopened.
TEST(NoahBirthDates, AnUpgradeThatCannotFinishChangesNothing) {
    zam::testing::TempDir dir;
    const auto path = dir / "noah.sqlite";
    // Another program's trigger on the clients table, which the new table cannot take over.
    writeVersion1Store(path, "CREATE TRIGGER sessions_counted AFTER INSERT ON sessions BEGIN"
                             " UPDATE clients SET next_session_number = next_session_number WHERE id = new.client_id;"
                             " END;");
    const std::string bytes = slurp(path);
    try {
        noah::Store store(path);
        ADD_FAILURE() << "the store opened";
    } catch (const noah::Error& e) {
        EXPECT_NE(std::string(e.what()).find(path.string() + " cannot be upgraded from schema version 1"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(slurp(path) == bytes) << "the file changed";
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
    RawFile raw(path);
    EXPECT_EQ(raw.rows("PRAGMA user_version"), "1");
    EXPECT_EQ(raw.rows("SELECT id, birth_date FROM clients ORDER BY id"),
              "5|0; 9|" + std::to_string(secondsOf(kBo)) + "; 12|" + std::to_string(secondsOf(kCy)));
    EXPECT_EQ(raw.rows("SELECT count(*) FROM sessions"), "3");
}

constexpr const char* kUnreachable = "unreachable";

// What `read` gives in another process that can only read `file`; as root, that process runs
// as nobody, whom the file's permissions keep from writing. kUnreachable when that process
// cannot reach the file.
std::string readInAReadOnlyProcess(const std::filesystem::path& file,
                                   const std::function<std::string(const std::filesystem::path&)>& read) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            out = "cannot leave root";
        else if (access(file.c_str(), R_OK) != 0)
            out = kUnreachable;
        else if (access(file.c_str(), W_OK) == 0)
            out = "the file can be written";
        else
            try {
                out = read(file);
            } catch (const std::exception& e) {
                out = std::string("error: ") + e.what();
            }
        [[maybe_unused]] const auto written = ::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) out += " (the reading process ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return out;
}

// A version 1 store that cannot be written is read as version 1 wrote it, and left as it is.
TEST(NoahBirthDates, AStoreOfVersionOneThatCannotBeWrittenIsReadAsItWasWritten) {
    zam::testing::TempDir dir;
    const auto path = dir / "noah.sqlite";
    writeVersion1Store(path);
    const std::string bytes = slurp(path);
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.path().c_str(), 0555);
    const std::string seen = readInAReadOnlyProcess(path, [](const std::filesystem::path& file) {
        noah::ModuleServer server({file, kModule});
        std::string out = "version " + std::to_string(server.store().schemaVersion());
        const auto text = [](const std::optional<noah::Date>& d) {
            return d ? std::to_string(d->time_since_epoch().count()) : std::string("none");
        };
        for (const auto& c : server.store().clients()) out += "; " + std::to_string(c.number) + " " + text(c.birthDate);
        const auto current = server.currentClient();
        out += "; current " + (current ? text(current->birthDate()) : "missing");
        return out;
    });
    ::chmod(dir.path().c_str(), 0755);
    if (seen == kUnreachable) GTEST_SKIP() << "the temporary folder cannot be reached as another user";
    EXPECT_EQ(seen, "version 1; 1001 none; 1002 " + std::to_string(secondsOf(kBo)) + "; 1003 " +
                        std::to_string(secondsOf(kCy)) + "; current none");
    EXPECT_TRUE(slurp(path) == bytes) << "the file changed";
}

} // namespace
