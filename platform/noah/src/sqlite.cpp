/*
 * Wraps one SQLite connection, its prepared statements and a small stock of reusable byte arrays.
 * A caller prepares a text, binds values from 1, steps through the rows and reads columns from 0;
 * the Statement's destructor then hands the statement back to the Database for the next use of
 * that text. SQLite errors that these calls check for become exceptions carrying SQLite's message.
 * Statements point back to their Database, so they must be gone before it is destroyed.
 */
#include "sqlite.h"

#include "noah/error.h"

#include <algorithm>

namespace zam::noah::detail {

Database::Database(const std::filesystem::path& file, bool create) {
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0),
                                   nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // SQLite usually hands out a handle even when opening fails. It is closed here, after its
        // message was copied, because the destructor doesn't run when a constructor throws.
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("Cannot open the Noah store " + file.string() + ": " + message);
    }
    // A lock held by another connection is waited for up to 5 seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
    sqlite3_close(db_);
}

void Database::release(Kept* kept, sqlite3_stmt* stmt) noexcept {
    if (!kept) {
        sqlite3_finalize(stmt);
        return;
    }
    // A reset ends the statement's read of the file, so that a kept statement holds no lock.
    sqlite3_reset(stmt);
    // A reset alone keeps the bound values, and the next user would inherit those it doesn't bind
    // itself.
    sqlite3_clear_bindings(stmt);
    kept->inUse = false;
}

void Database::fail(const std::string& what) const {
    throw Error(what + ": " + sqlite3_errmsg(db_));
}

void Database::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw Error("Noah store statement failed: " + text);
    }
}

// data_version moves only on commits of other connections, and the total change count only on this
// one's writes, so the pair is needed to notice both.
std::pair<std::int64_t, std::int64_t> Database::changeStamp() {
    auto st = prepare("PRAGMA data_version");
    const std::int64_t version = st.step() ? st.integer(0) : -1;
    return {sqlite3_total_changes64(db_), version};
}

Statement Database::prepare(std::string_view sql) {
    const auto it = kept_.find(sql);
    if (it != kept_.end() && !it->second.inUse) {
        it->second.inUse = true;
        return Statement(*this, &it->second, it->second.stmt);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        fail("Noah store statement cannot be prepared");
    if (it == kept_.end()) {
        try {
            // The map's elements stay in place when it grows, so a Statement can hold a pointer to
            // its entry.
            Kept& kept = kept_.try_emplace(std::string(sql), Kept{stmt, true}).first->second;
            return Statement(*this, &kept, stmt);
        } catch (...) {
            // Not kept: used once.
        }
    }
    // Reached when the kept statement of this text is in use, or when keeping it failed.
    return Statement(*this, nullptr, stmt);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) owner_->fail("bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        owner_->fail("bind");
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::vector<std::uint8_t>>& blob) {
    int rc;
    if (!blob)
        rc = sqlite3_bind_null(stmt_, index);
    else if (blob->empty())
        // An empty array is still an array; a null pointer would bind NULL.
        rc = sqlite3_bind_zeroblob(stmt_, index, 0);
    else
        rc = sqlite3_bind_blob(stmt_, index, blob->data(), static_cast<int>(blob->size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) owner_->fail("bind");
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) owner_->fail("bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    owner_->fail("Noah store statement failed");
}

void Statement::run() {
    while (step()) {
    }
}

std::string Statement::text(int column) const {
    // Text is fetched before its byte count, since the fetch may convert the value and change its
    // length. NULL reads as an empty string; isNull tells them apart.
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)) : std::string();
}

std::optional<std::vector<std::uint8_t>> Statement::blob(int column, ArrayPool* pool) const {
    if (isNull(column)) return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    std::vector<std::uint8_t> out = pool ? pool->take(n) : std::vector<std::uint8_t>();
    // For an empty blob p is null and n is 0, which gives an empty array rather than nullopt.
    out.assign(p, p + n);
    return out;
}

std::vector<std::uint8_t> ArrayPool::take(std::size_t size) {
    // The smallest kept array that holds `size`; none holds it: a new one.
    auto best = spare_.end();
    // Best fit: with capacities 10, 100 and 40, a request for 30 takes the 40 and leaves the 100
    // for a larger read.
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->capacity() >= size && (best == spare_.end() || it->capacity() < best->capacity())) best = it;
    if (best == spare_.end()) return {};
    std::vector<std::uint8_t> out = std::move(*best);
    spare_.erase(best);
    out.clear();
    return out;
}

void ArrayPool::give(std::vector<std::uint8_t>&& array) noexcept {
    if (array.capacity() == 0 || array.capacity() > kLargest) return;
    // With four arrays of 10, 20, 30 and 40 KB kept, one of 25 KB replaces the 10, while one of 8
    // KB is turned away.
    if (spare_.size() == kArrays) {
        // The smallest kept array makes room for a larger one.
        auto smallest = std::min_element(spare_.begin(), spare_.end(),
                                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() >= array.capacity()) return;
        *smallest = std::move(array);
        return;
    }
    spare_.push_back(std::move(array));  // within the reserved room: no allocation
}

} // namespace zam::noah::detail
