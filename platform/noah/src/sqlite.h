#pragma once
// A thin RAII layer over the SQLite C interface. Values reach SQL only as bound
// parameters; statement texts are fixed in the code.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zam::noah::detail {

class Statement;

class Database {
public:
    explicit Database(const std::filesystem::path& file, bool create = true);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a fixed text of statements that take no parameters (schema, pragmas).
    void exec(const char* sql);
    Statement prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    // Changes whenever the file may hold other rows than before: a write of this
    // connection, or a commit of another one (another process's tool).
    std::pair<std::int64_t, std::int64_t> changeStamp();
    [[noreturn]] void fail(const std::string& what) const;

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& owner, sqlite3_stmt* stmt) : owner_(&owner), stmt_(stmt) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : owner_(other.owner_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1 as in SQL.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::optional<std::vector<std::uint8_t>>& blob);
    Statement& bindNull(int index);

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const;
    std::optional<std::vector<std::uint8_t>> blob(int column) const;

private:
    Database* owner_;
    sqlite3_stmt* stmt_;
};

} // namespace zam::noah::detail
