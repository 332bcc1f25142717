/*
 * Keeps users, clients with their numbered sessions and actions, and one current selection in a
 * SQLite file. Opening classes the path with inspect before SQLite touches it, then goes by the
 * schema version held in the file: it makes the schema, upgrades the file, reads an old one as it
 * stands, or refuses it. Callers name records by client, session and action numbers, which
 * clientRow, sessionRow and actionRow turn into row ids or an error. Changes to records run inside
 * transaction, which shares the nesting count depth_ with read: a write may join an outer write,
 * but not a read.
 */
#include "noah/store.h"

#include "rows.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace zam::noah {

namespace {

// Session numbers are unique within a client and action numbers within a session; the next_
// counters sit in the parent row and are not lowered by a delete, so a removed number does not
// come back. The selection table is held to one row by its CHECK, and that row is inserted here
// because select updates it and does not insert.
constexpr const char* kSchema = R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  initials TEXT NOT NULL);
CREATE TABLE clients(
  id INTEGER PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  birth_date INTEGER,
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
)sql";

// Version 1 kept the birth date NOT NULL, a missing one as day 0. SQLite cannot drop the
// constraint in place: the clients table of kSchema is made under another name, filled with the
// same rows (their ids, which the other tables refer to, kept), and takes the old one's place.
constexpr const char* kUpgradeFromVersion1 = R"sql(
CREATE TABLE clients_upgraded(
  id INTEGER PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  birth_date INTEGER,
  next_session_number INTEGER NOT NULL DEFAULT 1);
INSERT INTO clients_upgraded(id, number, first_name, last_name, birth_date, next_session_number)
  SELECT id, number, first_name, last_name, NULLIF(birth_date, 0), next_session_number FROM clients;
DROP TABLE clients;
ALTER TABLE clients_upgraded RENAME TO clients;
PRAGMA user_version = 2;
)sql";

// Dates are stored as signed seconds from the clock's epoch, so earlier days are negative: 31
// December 1969 is -86400, 1 January 1970 is 0. The two functions undo each other as long as Date
// ticks in whole seconds.
std::int64_t seconds(Date d) { return d.time_since_epoch().count(); }
Date toDate(std::int64_t s) { return Date(std::chrono::seconds(s)); }

} // namespace

Config Config::fromEnvironment(const std::filesystem::path& moduleFolder) {
    Config config;
    const char* db = std::getenv("NOAH_DB");
    // A variable that is set but empty counts as unset, so the path falls back to noah.sqlite in
    // the module's folder.
    config.databasePath = (db && *db) ? std::filesystem::path(db) : moduleFolder / "noah.sqlite";
    if (const char* id = std::getenv("NOAH_MODULE_ID"); id && *id) {
        char* end = nullptr;
        const long value = std::strtol(id, &end, 10);
        // The number is taken when strtol has consumed the whole text: "2301" is accepted, while
        // "2301x" leaves end at the x and the configured default stands.
        if (*end == '\0') config.moduleIdentifier = static_cast<std::int32_t>(value);
    }
    return config;
}

namespace {

// What is at `file` before SQLite sees it: SQLite would take a short file of
// any other kind for a new database and write over it.
enum class Found { Missing, Empty, SqliteFile };

// Tells the constructor how to treat the path and throws for what cannot be a store: a folder, an
// unreadable file, or content without the SQLite header. It reads at most the first 16 bytes and
// changes nothing.
Found inspect(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // The test also fails when the status itself could not be read, for example below a folder
    // that may not be searched. Just the plain "no such file" error may pass as Missing; otherwise
    // a path in an unknown state would be treated as free for a new store.
    if (!fs::exists(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw Error("Cannot open the Noah store " + file.string() + ": " + ec.message());
        return Found::Missing;
    }
    if (!fs::is_regular_file(status)) throw Error(file.string() + " is not a Noah store");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Cannot read the Noah store " + file.string());
    // Every SQLite 3 database file begins with these 16 bytes, the closing zero byte included,
    // hence memcmp over the full size and not a string comparison.
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[sizeof kMagic] = {};
    in.read(head, sizeof head);
    // SQLite takes a file of zero bytes as a new database, so it is let through. A file of 5 bytes
    // gives a count of 5, fails the next test and is refused.
    if (in.gcount() == 0) return Found::Empty;
    if (in.gcount() != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0)
        throw Error(file.string() + " is not a Noah store");
    return Found::SqliteFile;
}

} // namespace

// The order matters: inspect must run before the database is opened, since opening may create the
// file. An empty file counts as existing, so ExistingOnly accepts it and the schema is put into
// it. An exception from here leaves the caller without a Store.
Store::Store(const std::filesystem::path& file, Open mode) {
    const Found found = inspect(file);
    if (found == Found::Missing && mode == Open::ExistingOnly)
        throw Error("There is no Noah store at " + file.string());
    db_ = std::make_unique<detail::Database>(file, mode == Open::CreateIfMissing);
    // SQLite keeps this setting per connection, not in the file. The CASCADE and SET NULL clauses
    // of the schema act only while it is on, and removeSession and the selection depend on them.
    db_->exec("PRAGMA foreign_keys = ON");
    const int version = schemaVersion();
    if (version == 0 && found == Found::SqliteFile) {
        // Another program's database, or one of ours whose schema never got in.
        auto st = db_->prepare("SELECT count(*) FROM sqlite_master");
        st.step();
        if (st.integer(0) != 0) throw Error(file.string() + " is not a Noah store");
    }
    // Describes the file as it was found: true for a missing or empty one. A file that already had
    // the SQLite header but no tables gets the schema below and still leaves this false.
    created_ = found != Found::SqliteFile;
    // New stores return here, before addTypeIndex, because kSchema already makes that index.
    if (version == 0) {
        createSchema();
        return;
    }
    if (version == 1) {
        // A file that cannot be written is read as version 1 wrote it.
        if (db_->readOnly())
            dayZeroIsNoBirthDate_ = true;
        else
            upgradeFromVersion1(file);
    } else if (version != kSchemaVersion) {
        // Reached by any version other than 0, 1 and kSchemaVersion, so a store with a later
        // schema is refused and not read by the wrong rules.
        throw Error("The Noah store " + file.string() + " has schema version " + std::to_string(version) +
                    "; this build reads version " + std::to_string(kSchemaVersion));
    }
    addTypeIndex();
}

// Runs the script as one transaction and passes a failure on as an Error naming the file, which
// ends the constructor. Both ways out turn the foreign keys on again, because later deletes on
// this connection rely on them.
void Store::upgradeFromVersion1(const std::filesystem::path& file) {
    // Dropping the old clients table with the foreign keys on would delete every session and
    // action with it; the setting takes effect only outside a transaction.
    db_->exec("PRAGMA foreign_keys = OFF");
    try {
        // The new version number is written in the same transaction as the tables, so a failed
        // step leaves a version 1 file that the next open tries again. It also keeps the
        // conversion from running twice: after it, a stored 0 means 1 January 1970 and must not
        // become NULL.
        transaction([&] { db_->exec(kUpgradeFromVersion1); });
    } catch (const std::exception& e) {
        db_->exec("PRAGMA foreign_keys = ON");
        throw Error("The Noah store " + file.string() + " cannot be upgraded from schema version 1: " + e.what());
    }
    db_->exec("PRAGMA foreign_keys = ON");
}

void Store::addTypeIndex() {
    // A store made before the index had it not: the session list's filter reads the data
    // types of every action, which without it means every action's row. A store that
    // cannot take it now (locked, read-only) is only slower to filter.
    try {
        db_->exec("CREATE INDEX IF NOT EXISTS actions_types ON actions(session_id, code, format)");
    } catch (const std::exception&) {
    }
}

// Defaulted here, where detail::Database is a complete type, as deleting it through db_ requires.
Store::~Store() = default;

// Asks the file on each call. SQLite answers 0 when no version was ever set, which is how the
// constructor knows a database without a schema; a version 1 store opened read-only goes on
// answering 1.
int Store::schemaVersion() {
    auto st = db_->prepare("PRAGMA user_version");
    st.step();
    return static_cast<int>(st.integer(0));
}

void Store::createSchema() {
    // Tables and version number go in together. If this is cut short, the file still has version 0
    // and no tables, and the next open starts afresh.
    transaction([&] {
        db_->exec(kSchema);
        db_->exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    });
}

// Runs fn so that its writes take effect together or not at all. The outermost call begins and
// ends the SQLite transaction; a nested call just runs fn, and its exception undoes the whole
// outer transaction if it is let through. Code that catches such an exception inside the outer fn
// keeps whatever the nested part had already written.
void Store::transaction(const std::function<void()>& fn) {
    if (depth_ > 0) {
        if (reading_) throw Error("The Noah store cannot be written while it is being read");
        fn();
        return;
    }
    // IMMEDIATE takes the write lock at once, so what fn reads first, such as the next free
    // number, cannot be changed by another connection before fn writes. depth_ rises after this
    // line, so a failed BEGIN leaves the store outside any transaction.
    db_->exec("BEGIN IMMEDIATE");
    ++depth_;
    try {
        fn();
        --depth_;
        // A COMMIT that throws lands in the catch below as well, so the transaction is rolled back
        // and not left open.
        db_->exec("COMMIT");
    } catch (...) {
        depth_ = 0;
        db_->exec("ROLLBACK");
        throw;
    }
}

// Gives the queries in fn one unchanging view of the file. Inside a transaction or another read it
// simply joins in, so under a transaction fn sees the writes made so far. While the outermost call
// runs, reading_ makes transaction refuse to write.
void Store::read(const std::function<void()>& fn) {
    if (depth_ > 0) {
        fn();
        return;
    }
    db_->prepare("BEGIN").run();
    ++depth_;
    reading_ = true;
    try {
        fn();
    } catch (...) {
        depth_ = 0;
        reading_ = false;
        db_->exec("ROLLBACK");
        throw;
    }
    // Both are reset before COMMIT, so the store's own state is right whether or not COMMIT
    // succeeds.
    depth_ = 0;
    reading_ = false;
    try {
        db_->prepare("COMMIT").run();
    } catch (...) {
        // A read that cannot end normally still gives the file back.
        try {
            // A failure here is dropped so that the caller receives the COMMIT's error.
            db_->exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

namespace {

// None and day 0 must stay apart: no date binds NULL, while 1 January 1970 binds 0.
void bindBirthDate(detail::Statement& st, int index, const std::optional<Date>& date) {
    if (date)
        st.bind(index, seconds(*date));
    else
        st.bindNull(index);
}

} // namespace

std::int64_t Store::clientRow(std::int32_t clientNumber) {
    auto st = db_->prepare("SELECT id FROM clients WHERE number = ?");
    st.bind(1, clientNumber);
    if (!st.step()) throw Error("No client with number " + std::to_string(clientNumber));
    return st.integer(0);
}

// The join looks the session up through its client, so an unknown client and an unknown session
// give the same error.
std::int64_t Store::sessionRow(std::int32_t clientNumber, std::int32_t sessionNumber) {
    auto st = db_->prepare(
        "SELECT s.id FROM sessions s JOIN clients c ON c.id = s.client_id WHERE c.number = ? AND s.number = ?");
    st.bind(1, clientNumber).bind(2, sessionNumber);
    if (!st.step())
        throw Error("Client " + std::to_string(clientNumber) + " has no session " + std::to_string(sessionNumber));
    return st.integer(0);
}

// Goes through sessionRow first, so a missing session is reported before a missing action.
std::int64_t Store::actionRow(std::int32_t clientNumber, std::int32_t sessionNumber, std::int32_t actionNumber) {
    const std::int64_t session = sessionRow(clientNumber, sessionNumber);
    auto st = db_->prepare("SELECT id FROM actions WHERE session_id = ? AND number = ?");
    st.bind(1, session).bind(2, actionNumber);
    if (!st.step())
        throw Error("Session " + std::to_string(sessionNumber) + " has no action " + std::to_string(actionNumber));
    return st.integer(0);
}

void Store::createClient(const ClientRecord& client) {
    transaction([&] {
        // Looked up first to give an error that names the number, in place of the UNIQUE
        // constraint's. The write lock is already held, so no other connection can add the number
        // before the insert.
        auto taken = db_->prepare("SELECT 1 FROM clients WHERE number = ?");
        taken.bind(1, client.number);
        if (taken.step()) throw Error("client " + std::to_string(client.number) + " exists");
        auto st = db_->prepare("INSERT INTO clients(number, first_name, last_name, birth_date) VALUES(?, ?, ?, ?)");
        st.bind(1, client.number).bind(2, client.firstName).bind(3, client.lastName);
        bindBirthDate(st, 4, client.birthDate);
        st.run();
    });
}

void Store::updateClient(const ClientRecord& client) {
    transaction([&] {
        auto st = db_->prepare("UPDATE clients SET first_name = ?, last_name = ?, birth_date = ? WHERE number = ?");
        st.bind(1, client.firstName).bind(2, client.lastName).bind(4, client.number);
        bindBirthDate(st, 3, client.birthDate);
        st.run();
        // SQLite counts a matched row even if its values stay the same, so a count other than 1
        // means that no client has this number.
        if (db_->changes() != 1) throw Error("No client with number " + std::to_string(client.number));
    });
}

std::vector<ClientRecord> Store::clients() {
    std::vector<ClientRecord> out;
    auto st = db_->prepare("SELECT number, first_name, last_name, birth_date FROM clients ORDER BY number");
    while (st.step())
        out.push_back({static_cast<std::int32_t>(st.integer(0)), st.text(1), st.text(2),
                       detail::birthDateFromRow(st, 3, dayZeroIsNoBirthDate_)});
    return out;
}

// Takes the number from the client's counter and moves the counter on within one transaction. With
// next_session_number at 3 the new session is 3 and the counter becomes 4, even if sessions 1 and
// 2 have been removed.
std::int32_t Store::createSession(std::int32_t clientNumber, Date date) {
    std::int32_t number = 0;
    transaction([&] {
        const std::int64_t client = clientRow(clientNumber);
        auto next = db_->prepare("SELECT next_session_number FROM clients WHERE id = ?");
        next.bind(1, client);
        next.step();
        number = static_cast<std::int32_t>(next.integer(0));
        auto ins = db_->prepare("INSERT INTO sessions(client_id, number, date) VALUES(?, ?, ?)");
        ins.bind(1, client).bind(2, number).bind(3, seconds(date));
        ins.run();
        auto bump = db_->prepare("UPDATE clients SET next_session_number = ? WHERE id = ?");
        bump.bind(1, number + 1).bind(2, client);
        bump.run();
    });
    return number;
}

// Returns the row id, which is what Selection::userId holds; users have no separate number as
// clients do. Neither the name nor the initials need be unique.
std::int64_t Store::createUser(const std::string& name, const std::string& initials) {
    std::int64_t id = 0;
    transaction([&] {
        auto st = db_->prepare("INSERT INTO users(name, initials) VALUES(?, ?)");
        st.bind(1, name).bind(2, initials);
        st.run();
        id = db_->lastInsertRowId();
    });
    return id;
}

namespace detail {

// Opens no transaction itself: the caller must hold one, as storeAction does, so that the insert
// and the counter's step stay together. The number comes from the session's counter, not from the
// record. rowId may be null when the caller has no use for the row id.
std::int32_t insertAction(Database& db, std::int64_t sessionRowId, const ActionRecord& a, std::int64_t* rowId) {
    auto next = db.prepare("SELECT next_action_number FROM sessions WHERE id = ?");
    next.bind(1, sessionRowId);
    if (!next.step()) throw Error("The session no longer exists");
    const auto number = static_cast<std::int32_t>(next.integer(0));
    auto ins = db.prepare(
        "INSERT INTO actions(session_id, number, code, format, private_version, date, second_date, time, creator,"
        " action_kind, parent_number, description, public_data, private_data)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ins.bind(1, sessionRowId).bind(2, number);
    if (a.code)
        ins.bind(3, *a.code);
    else
        ins.bindNull(3);
    ins.bind(4, a.format).bind(5, a.privateVersion).bind(6, seconds(a.date)).bind(7, seconds(a.secondDate));
    ins.bind(8, seconds(a.time)).bind(9, a.creator).bind(10, a.actionKind).bind(11, a.parentNumber);
    ins.bind(12, a.description).bind(13, a.publicData).bind(14, a.privateData);
    ins.run();
    if (rowId) *rowId = db.lastInsertRowId();
    auto bump = db.prepare("UPDATE sessions SET next_action_number = ? WHERE id = ?");
    bump.bind(1, number + 1).bind(2, sessionRowId);
    bump.run();
    return number;
}

// The flag decides what a stored 0 means: none in a version 1 file that could not be upgraded, 1
// January 1970 otherwise. NULL is none in both cases.
std::optional<Date> birthDateFromRow(const Statement& st, int column, bool dayZeroIsNone) {
    if (st.isNull(column)) return std::nullopt;
    const std::int64_t s = st.integer(column);
    if (s == 0 && dayZeroIsNone) return std::nullopt;
    return toDate(s);
}

// The order is a contract with actionFromRow, which reads by position: number is at 0, code at 1
// and private_data at 12. A change here needs the same change there.
const char* const kActionColumnList =
    "number, code, format, private_version, date, second_date, time, creator, action_kind, parent_number,"
    " description, public_data, private_data";

// The argument first is the position of the number column, so a query may put columns of its own
// ahead of the list: with first at 2, code is read from 3 and private_data from 14. The number
// itself is not copied, as the caller has to know it or read it.
ActionRecord actionFromRow(const Statement& st, int first, ArrayPool* pool) {
    ActionRecord a;
    a.code = st.isNull(first + 1) ? std::nullopt : std::optional<std::int16_t>(static_cast<std::int16_t>(st.integer(first + 1)));
    a.format = static_cast<std::int16_t>(st.integer(first + 2));
    a.privateVersion = static_cast<std::int16_t>(st.integer(first + 3));
    a.date = toDate(st.integer(first + 4));
    a.secondDate = toDate(st.integer(first + 5));
    a.time = toDate(st.integer(first + 6));
    a.creator = static_cast<std::int32_t>(st.integer(first + 7));
    a.actionKind = static_cast<std::int32_t>(st.integer(first + 8));
    a.parentNumber = static_cast<std::int32_t>(st.integer(first + 9));
    a.description = st.text(first + 10);
    a.publicData = st.blob(first + 11, pool);
    a.privateData = st.blob(first + 12, pool);
    return a;
}

} // namespace detail

std::int32_t Store::storeAction(std::int32_t clientNumber, std::int32_t sessionNumber, const ActionRecord& action) {
    std::int32_t number = 0;
    // The session is looked up inside the transaction, so it cannot be removed between the lookup
    // and the insert.
    transaction([&] { number = detail::insertAction(*db_, sessionRow(clientNumber, sessionNumber), action, nullptr); });
    return number;
}

ActionRecord Store::readAction(std::int32_t clientNumber, std::int32_t sessionNumber, std::int32_t actionNumber) {
    const std::int64_t row = actionRow(clientNumber, sessionNumber, actionNumber);
    auto st = db_->prepare(std::string("SELECT ") + detail::kActionColumnList + " FROM actions WHERE id = ?");
    st.bind(1, row);
    st.step();
    return detail::actionFromRow(st, 0);
}

// Reads the lengths of the data and not the data itself, which keeps a listing light; readAction
// fetches the bytes. The columns are this query's own, so their positions do not follow
// kActionColumnList. A client without actions gives an empty list, an unknown one an error.
std::vector<ActionSummary> Store::listActions(std::int32_t clientNumber) {
    const std::int64_t client = clientRow(clientNumber);
    std::vector<ActionSummary> out;
    auto st = db_->prepare(
        "SELECT s.number, a.number, a.code, a.format, a.private_version, a.date, a.second_date, a.time, a.creator,"
        " a.action_kind, a.parent_number, a.description, length(a.public_data), length(a.private_data)"
        " FROM actions a JOIN sessions s ON s.id = a.session_id WHERE s.client_id = ? ORDER BY s.number, a.number");
    st.bind(1, client);
    while (st.step()) {
        ActionSummary s;
        s.sessionNumber = static_cast<std::int32_t>(st.integer(0));
        s.actionNumber = static_cast<std::int32_t>(st.integer(1));
        auto& a = s.record;
        a.code = st.isNull(2) ? std::nullopt : std::optional<std::int16_t>(static_cast<std::int16_t>(st.integer(2)));
        a.format = static_cast<std::int16_t>(st.integer(3));
        a.privateVersion = static_cast<std::int16_t>(st.integer(4));
        a.date = toDate(st.integer(5));
        a.secondDate = toDate(st.integer(6));
        a.time = toDate(st.integer(7));
        a.creator = static_cast<std::int32_t>(st.integer(8));
        a.actionKind = static_cast<std::int32_t>(st.integer(9));
        a.parentNumber = static_cast<std::int32_t>(st.integer(10));
        a.description = st.text(11);
        // length gives NULL for a NULL blob, so missing data leaves the size untouched while an
        // empty blob sets it to 0; x'0102' sets it to 2.
        if (!st.isNull(12)) s.publicSize = static_cast<std::size_t>(st.integer(12));
        if (!st.isNull(13)) s.privateSize = static_cast<std::size_t>(st.integer(13));
        out.push_back(std::move(s));
    }
    return out;
}

// If the removed action was the selected one, the foreign key clears it from the selection. The
// session's counter stays, so the number is not given out again.
void Store::removeAction(std::int32_t clientNumber, std::int32_t sessionNumber, std::int32_t actionNumber) {
    transaction([&] {
        auto st = db_->prepare("DELETE FROM actions WHERE id = ?");
        st.bind(1, actionRow(clientNumber, sessionNumber, actionNumber));
        st.run();
    });
}

// One DELETE is enough: the cascade removes the session's actions, and the selection loses the
// session and any of those actions but keeps its client and user.
void Store::removeSession(std::int32_t clientNumber, std::int32_t sessionNumber) {
    transaction([&] {
        auto st = db_->prepare("DELETE FROM sessions WHERE id = ?");
        st.bind(1, sessionRow(clientNumber, sessionNumber));
        st.run();
    });
}

// The LEFT JOINs keep the single row when parts of it are NULL, and turn row ids back into
// numbers. After the selected session is removed, the client and user still come back, with
// session and action unset.
Selection Store::selection() {
    auto st = db_->prepare(
        "SELECT c.number, s.number, a.number, sel.user_id FROM selection sel"
        " LEFT JOIN clients c ON c.id = sel.client_id LEFT JOIN sessions s ON s.id = sel.session_id"
        " LEFT JOIN actions a ON a.id = sel.action_id WHERE sel.id = 1");
    Selection out;
    if (!st.step()) return out;
    if (!st.isNull(0)) out.clientNumber = static_cast<std::int32_t>(st.integer(0));
    if (!st.isNull(1)) out.sessionNumber = static_cast<std::int32_t>(st.integer(1));
    if (!st.isNull(2)) out.actionNumber = static_cast<std::int32_t>(st.integer(2));
    if (!st.isNull(3)) out.userId = st.integer(3);
    return out;
}

// Replaces the whole selection: a field left unset is stored as NULL, so selecting just client
// 1001 also clears the session, action and user. Everything is checked before the UPDATE, and an
// error leaves the earlier selection in place.
void Store::select(const Selection& sel) {
    transaction([&] {
        std::optional<std::int64_t> client, session, action;
        if (sel.clientNumber) client = clientRow(*sel.clientNumber);
        // Session numbers repeat between clients and action numbers between sessions, so each
        // level needs the one above it to point to a single row.
        if (sel.sessionNumber) {
            if (!sel.clientNumber) throw Error("A session is selected together with its client");
            session = sessionRow(*sel.clientNumber, *sel.sessionNumber);
        }
        if (sel.actionNumber) {
            if (!sel.sessionNumber) throw Error("An action is selected together with its session");
            action = actionRow(*sel.clientNumber, *sel.sessionNumber, *sel.actionNumber);
        }
        if (sel.userId) {
            // Checked here so that an unknown id gives an error naming it, not a foreign key
            // failure from the UPDATE.
            auto u = db_->prepare("SELECT id FROM users WHERE id = ?");
            u.bind(1, *sel.userId);
            if (!u.step()) throw Error("No user with id " + std::to_string(*sel.userId));
        }
        auto st = db_->prepare(
            "UPDATE selection SET client_id = ?, session_id = ?, action_id = ?, user_id = ? WHERE id = 1");
        auto bindOpt = [&](int i, const std::optional<std::int64_t>& v) {
            if (v)
                st.bind(i, *v);
            else
                st.bindNull(i);
        };
        bindOpt(1, client);
        bindOpt(2, session);
        bindOpt(3, action);
        bindOpt(4, sel.userId);
        st.run();
    });
}

} // namespace zam::noah
