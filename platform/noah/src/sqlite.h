#pragma once
// A thin RAII layer over the SQLite C interface. Values reach SQL only as bound
// parameters; statement texts are fixed in the code, so the prepared statements kept for
// reuse are a bounded set.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zam::noah::detail {

class Statement;

// Byte arrays kept for the next reads: an action's arrays are tens of KB, and arrays taken
// from the heap anew each read fault their pages in again, which costs more than the copy.
class ArrayPool {
public:
    ArrayPool() { spare_.reserve(kArrays); }
    // An empty array, with room for `size` bytes when a kept one has it.
    std::vector<std::uint8_t> take(std::size_t size);
    // Keeps the array's storage while there is room in the pool.
    void give(std::vector<std::uint8_t>&& array) noexcept;

private:
    static constexpr std::size_t kArrays = 4;
    static constexpr std::size_t kLargest = std::size_t(1) << 20;
    std::vector<std::vector<std::uint8_t>> spare_;
};

class Database {
public:
    explicit Database(const std::filesystem::path& file, bool create = true);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a fixed text of statements that take no parameters (schema, pragmas).
    void exec(const char* sql);
    // A statement of one text is prepared once and handed out again after each use: the
    // parse and plan cost more than most of the store's queries. A text in use is prepared
    // afresh for a second user.
    Statement prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    // Whether the file could be opened only for reading (a write-protected file).
    bool readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }
    // Changes whenever the file may hold other rows than before: a write of this
    // connection, or a commit of another one (another process's tool).
    std::pair<std::int64_t, std::int64_t> changeStamp();
    [[noreturn]] void fail(const std::string& what) const;

private:
    friend class Statement;
    // The prepared statement of one text, and whether a user holds it.
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    // Found by the text itself, without making a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Takes back a statement whose user is done with it: reset, its values unbound; one of a
    // text that was in use already is finalized.
    void release(Kept* kept, sqlite3_stmt* stmt) noexcept;

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
};

class Statement {
public:
    ~Statement() {
        if (stmt_) owner_->release(kept_, stmt_);
    }
    Statement(Statement&& other) noexcept : owner_(other.owner_), kept_(other.kept_), stmt_(other.stmt_) {
        other.stmt_ = nullptr;
    }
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
    // The array copied out; into storage from `pool` when given.
    std::optional<std::vector<std::uint8_t>> blob(int column, ArrayPool* pool = nullptr) const;

private:
    friend class Database;
    Statement(Database& owner, Database::Kept* kept, sqlite3_stmt* stmt) : owner_(&owner), kept_(kept), stmt_(stmt) {}

    Database* owner_;
    Database::Kept* kept_;  // none: a statement of its own, finalized after its use
    sqlite3_stmt* stmt_;
};

} // namespace zam::noah::detail
