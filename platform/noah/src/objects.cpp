/*
 * Implements the platform's object model as light handles over one shared Core, which owns the
 * store, the session-list filters, the cached reads and a register of live actions. A property
 * write goes through Action::write to Action::store, which commits to the database first, then
 * refreshes the live objects of the same row and raises the event last. Lists such as Sessions and
 * Actions hold little more than a row id and ask the store or a cache on each call. Handed-out
 * objects keep the Core alive, so they may outlive the ModuleServer that made them.
 */
#include "noah/noah.h"

#include "convert.h"
#include "rows.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zam::noah {

namespace detail {

// The state behind all objects of one ModuleServer. Objects hold it by shared pointer, while it
// refers back to actions only by weak pointer, so no ownership cycle arises. Its member functions
// take `self` because a new object needs that shared pointer and Core cannot derive it from
// `this`.
struct Core {
    Core(const Config& c) : config(c), store(c.databasePath) {}

    Config config;
    Store store;
    FailureHooks hooks;
    // Points into the ModuleServer, which sets it on construction and nulls it on destruction;
    // test it before raising an event.
    ModuleServerEvents* events = nullptr;
    std::int32_t closeRequests = 0;
    // Every handed-out action by the stored row it stands for (a copy: the row it was made from).
    std::unordered_map<std::int64_t, std::vector<std::weak_ptr<Action>>> liveActions;
    // The session-list filter of each client: (code, format) pairs.
    std::unordered_map<std::int64_t, std::vector<std::pair<std::int16_t, std::int16_t>>> filters;
    // The last session list read: whose, at which state of the store, by which data types.
    struct Walk {
        std::int64_t client = 0;
        std::pair<std::int64_t, std::int64_t> storeStamp{-1, -1};
        std::vector<std::uint32_t> dataTypes;
        std::vector<Sessions::Listed> rows;
    };
    std::optional<Walk> walk;
    // The current client last read, and the state of the store it was read in.
    struct Current {
        std::pair<std::int64_t, std::int64_t> storeStamp{-1, -1};
        std::int64_t row = 0;  // 0: none
        ClientRecord record;
    };
    std::optional<Current> current;
    // The storage of the arrays of actions that went away, for the next actions read.
    ArrayPool arrays;

    // A (code, format) pair as one number, each half as its 16 bits.
    static std::uint32_t typeKey(std::int64_t code, std::int64_t format) {
        return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(code)) << 16) |
               static_cast<std::uint16_t>(format);
    }
    // The data types a client's list is filtered by, each once, in key order: the same set
    // added again, in whatever order, is the same filter.
    std::vector<std::uint32_t> filterKeys(std::int64_t client) const {
        std::vector<std::uint32_t> keys;
        if (auto f = filters.find(client); f != filters.end())
            for (const auto& [code, format] : f->second) keys.push_back(typeKey(code, format));
        // The order matters beyond comparing filters: Sessions::rows runs a binary search over
        // these keys.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }

    // Expired entries are dropped here, whenever another action of the same row is registered, so
    // a row that is read again and again does not pile up dead pointers.
    void track(std::int64_t row, const std::shared_ptr<Action>& action) {
        auto& list = liveActions[row];
        std::erase_if(list, [](const std::weak_ptr<Action>& w) { return w.expired(); });
        list.push_back(action);
    }

    template <class F>
    void forEachLive(std::int64_t row, F&& fn) {
        // `fn` must not track another action under this row: the push_back could move the vector
        // being walked. The lock keeps each action alive while `fn` works on it.
        auto it = liveActions.find(row);
        if (it == liveActions.end()) return;
        for (auto& weak : it->second)
            if (auto a = weak.lock()) fn(*a);
    }

    std::shared_ptr<Action> loadAction(std::int64_t row, const std::shared_ptr<Core>& self);
    std::shared_ptr<Session> loadSession(std::int64_t row, const std::shared_ptr<Core>& self);
    std::shared_ptr<Session> makeSession(std::int64_t row, std::int32_t number, const std::shared_ptr<Core>& self);
    // The action read by `st` (the action columns, then id and session_id).
    std::shared_ptr<Action> actionFrom(const Statement& st, const std::shared_ptr<Core>& self);
    std::int32_t sessionNumber(std::int64_t sessionRow);
    // The client read by `st` (id, number, first and last name, birth date).
    std::shared_ptr<Client> clientFrom(const Statement& st, const std::shared_ptr<Core>& self) {
        return makeClient(st.integer(0),
                          {static_cast<std::int32_t>(st.integer(1)), st.text(2), st.text(3),
                           birthDateFromRow(st, 4, store.dayZeroIsNoBirthDate())},
                          self);
    }
    std::shared_ptr<Client> makeClient(std::int64_t row, ClientRecord record, const std::shared_ptr<Core>& self) {
        auto client = std::make_shared<Client>();
        client->core_ = self;
        client->rowId_ = row;
        client->record_ = std::move(record);
        return client;
    }
    // The current client, also none, at the state of the store `stamp` names.
    void keepCurrent(std::pair<std::int64_t, std::int64_t> stamp, const std::shared_ptr<Client>& client) {
        // Row 0 records that no client is selected, so that answer is reused as well and need not
        // be queried again.
        current = {stamp, client ? client->rowId_ : 0, client ? client->record_ : ClientRecord{}};
    }

    // Marks the handed-out objects of a deleted row, including detached copies made from it. The
    // row ids are checked because a copy that has since been stored under a row of its own is
    // still listed here; it matches neither test and stays usable. The record itself is kept, so a
    // removed action can still be read, but Action::write refuses it.
    void markRemoved(std::int64_t row) {
        forEachLive(row, [&](Action& a) {
            if (a.rowId_ == row || a.copyOfRow_ == row) {
                a.removed_ = true;
                a.number_ = 0;
            }
        });
        liveActions.erase(row);
    }
};

std::shared_ptr<Action> Core::loadAction(std::int64_t row, const std::shared_ptr<Core>& self) {
    auto st = store.database().prepare(std::string("SELECT ") + kActionColumnList +
                                       ", id, session_id FROM actions WHERE id = ?");
    st.bind(1, row);
    if (!st.step()) throw Error("The action no longer exists");
    return actionFrom(st, self);
}

std::shared_ptr<Action> Core::actionFrom(const Statement& st, const std::shared_ptr<Core>& self) {
    // The constructor is private, so std::make_shared cannot call it; Core gets there as a friend.
    // Shared ownership from the start is required by shared_from_this in Action.
    auto action = std::shared_ptr<Action>(new Action());
    action->core_ = self;
    action->record_ = actionFromRow(st, 0, &arrays);
    // Columns 13 and 14 are the id and session_id that the queries append after the action
    // columns. This holds only while kActionColumnList names exactly 13 columns, 0 to 12, with the
    // action's number first.
    action->rowId_ = st.integer(13);
    action->number_ = static_cast<std::int32_t>(st.integer(0));
    action->sessionRow_ = st.integer(14);
    track(action->rowId_, action);
    return action;
}

std::shared_ptr<Session> Core::loadSession(std::int64_t row, const std::shared_ptr<Core>& self) {
    return makeSession(row, sessionNumber(row), self);
}

std::shared_ptr<Session> Core::makeSession(std::int64_t row, std::int32_t number, const std::shared_ptr<Core>& self) {
    auto session = std::make_shared<Session>();
    session->core_ = self;
    session->rowId_ = row;
    session->number_ = number;
    return session;
}

std::int32_t Core::sessionNumber(std::int64_t sessionRow) {
    auto st = store.database().prepare("SELECT number FROM sessions WHERE id = ?");
    st.bind(1, sessionRow);
    if (!st.step()) throw Error("The session no longer exists");
    return static_cast<std::int32_t>(st.integer(0));
}

namespace {

// Writes the whole record, not just the changed property. The first twelve parameters follow the
// order of the SET list and the row id is the thirteenth, so a new column shifts the numbers after
// it.
void updateActionRow(Database& db, std::int64_t row, const ActionRecord& a) {
    auto st = db.prepare(
        "UPDATE actions SET code = ?, format = ?, private_version = ?, date = ?, second_date = ?, time = ?,"
        " creator = ?, action_kind = ?, parent_number = ?, description = ?, public_data = ?, private_data = ?"
        " WHERE id = ?");
    // A null code is how the table says that the action has no data type, which differs from a
    // data type of code 0.
    if (a.code)
        st.bind(1, *a.code);
    else
        st.bindNull(1);
    st.bind(2, a.format).bind(3, a.privateVersion).bind(4, a.date.time_since_epoch().count());
    st.bind(5, a.secondDate.time_since_epoch().count()).bind(6, a.time.time_since_epoch().count());
    st.bind(7, a.creator).bind(8, a.actionKind).bind(9, a.parentNumber).bind(10, a.description);
    st.bind(11, a.publicData).bind(12, a.privateData).bind(13, row);
    st.run();
    // No changed row means that it was deleted in the meantime. Action::store calls this inside
    // its transaction, so the error also ends that transaction without a commit.
    if (db.changes() != 1) throw Error("The action no longer exists");
}

std::vector<std::int64_t> selectRows(Database& db, const char* sql, std::int64_t parent) {
    std::vector<std::int64_t> rows;
    auto st = db.prepare(sql);
    st.bind(1, parent);
    while (st.step()) rows.push_back(st.integer(0));
    return rows;
}

} // namespace

} // namespace detail

// ---- DataType

std::int16_t DataType::code() const { return owner_ ? owner_->record_.code.value_or(0) : code_; }
// With an owner, the getters read the action's current record, so a write through any object of
// the same row shows here too. Without one, they read the values held in this object.
std::int16_t DataType::Format() const { return owner_ ? owner_->record_.format : format_; }
std::int16_t DataType::privateVersion() const { return owner_ ? owner_->record_.privateVersion : privateVersion_; }

// With an owner, each setter is a full write of the action: stored at once and announced by an
// event, unless it runs inside writeTogether. A free-standing data type just changes its own
// field.
void DataType::setCode(std::int16_t value) {
    if (owner_)
        owner_->write(ActionProperty::DataTypeCode, [&](ActionRecord& r) { r.code = value; });
    else
        code_ = value;
}

void DataType::setFormat(std::int16_t value) {
    if (owner_)
        owner_->write(ActionProperty::DataTypeFormat, [&](ActionRecord& r) { r.format = value; });
    else
        format_ = value;
}

void DataType::setPrivateVersion(std::int16_t value) {
    if (owner_)
        owner_->write(ActionProperty::PrivateVersion, [&](ActionRecord& r) { r.privateVersion = value; });
    else
        privateVersion_ = value;
}

// ---- Action

Action::~Action() {
    // The arrays' storage goes back to the pool that actionFrom hands to actionFromRow, so reading
    // many actions in turn can reuse it. An action without a Core has no pool to give it to.
    if (!core_) return;
    if (record_.publicData) core_->arrays.give(std::move(*record_.publicData));
    if (record_.privateData) core_->arrays.give(std::move(*record_.privateData));
}

std::shared_ptr<noah::DataType> Action::DataType() {
    if (!record_.code) return nullptr;
    auto type = std::make_shared<noah::DataType>();
    // The data type keeps its action alive through this pointer. The action does not hold the data
    // type, so there is no cycle, and each call makes a new object.
    type->owner_ = shared_from_this();
    return type;
}

std::optional<ByteArray> Action::PublicData() const { return record_.publicData; }
std::optional<ByteArray> Action::privateData() const { return record_.privateData; }
std::string Action::description() const { return record_.description; }
Date Action::date() const { return record_.date; }
Date Action::secondDate() const { return record_.secondDate; }
Date Action::time() const { return record_.time; }
std::int32_t Action::number() const { return number_; }
std::int32_t Action::actionKind() const { return record_.actionKind; }
std::int32_t Action::parentNumber() const { return record_.parentNumber; }

std::int32_t Action::creator() const {
    if (core_->hooks.failReadCreator) throw Error("The creator of the action cannot be read");
    return record_.creator;
}

std::shared_ptr<Session> Action::session() const {
    // The flag is needed besides the row: markRemoved leaves sessionRow_ as it was. A detached
    // copy carries its original's session row and so reports that session before it is stored
    // itself.
    if (removed_ || sessionRow_ == 0) return nullptr;
    return core_->loadSession(sessionRow_, core_);
}

void Action::setPublicData(ByteArray v) {
    // Moving out of the captured value works because write calls the change at most once.
    write(ActionProperty::PublicData, [&](ActionRecord& r) { r.publicData = std::move(v); });
}
void Action::setPrivateData(ByteArray v) {
    write(ActionProperty::PrivateData, [&](ActionRecord& r) { r.privateData = std::move(v); });
}
void Action::setDescription(std::string v) {
    write(ActionProperty::Description, [&](ActionRecord& r) { r.description = std::move(v); });
}
void Action::setDate(Date v) { write(ActionProperty::Date, [&](ActionRecord& r) { r.date = v; }); }
void Action::setSecondDate(Date v) { write(ActionProperty::SecondDate, [&](ActionRecord& r) { r.secondDate = v; }); }
void Action::setTime(Date v) { write(ActionProperty::Time, [&](ActionRecord& r) { r.time = v; }); }
void Action::setActionKind(std::int32_t v) { write(ActionProperty::ActionKind, [&](ActionRecord& r) { r.actionKind = v; }); }
void Action::setParentNumber(std::int32_t v) {
    write(ActionProperty::ParentNumber, [&](ActionRecord& r) { r.parentNumber = v; });
}

// The common path of every property setter. The change is made on a copy of the record, or on the
// pending one inside writeTogether, so record_ keeps its old values until the store has accepted
// the new ones.
void Action::write(ActionProperty property, const std::function<void(ActionRecord&)>& change) {
    if (removed_) throw Error("The action was removed");
    const bool fail = core_->hooks.failWrite && *core_->hooks.failWrite == property;
    if (pending_) {
        if (fail) throw Error("The property cannot be written");
        // Getters still read record_, so a value written inside writeTogether is not visible
        // through them until the whole group is stored.
        change(*pending_);
        return;
    }
    ActionRecord next = record_;
    change(next);
    store(std::move(next), fail);
}

void Action::writeTogether(const std::function<void()>& writes) {
    if (removed_) throw Error("The action was removed");
    // A nested call joins the outer one: its writes land in the same pending record and are stored
    // when the outermost call ends.
    if (pending_) return writes();
    pending_ = record_;
    try {
        writes();
    } catch (...) {
        // Dropping the pending record is the whole rollback, since neither the database nor
        // record_ has been touched yet.
        pending_.reset();
        throw;
    }
    ActionRecord next = std::move(*pending_);
    // This must be cleared before storing. An event handler run by store may write to the action
    // again, and with pending_ still set that write would go into a record that nobody stores.
    pending_.reset();
    store(std::move(next), false);
}

// Handles three states, told apart by the row ids: a detached copy is inserted as a new action, an
// action stored nowhere changes only in memory, and a stored action updates its row. `fail` is the
// test hook's answer from write; where the database is involved it throws after the statement, so
// that the transaction is really rolled back.
void Action::store(ActionRecord next, bool fail) {
    if (rowId_ == 0 && copyOfRow_ != 0) {
        // A copy in another format is stored by its first write, as a new action of the
        // original's session: the original keeps its own format and data.
        std::int64_t row = 0;
        std::int32_t number = 0;
        core_->store.transaction([&] {
            number = detail::insertAction(core_->store.database(), sessionRow_, next, &row);
            // On failure record_, rowId_ and copyOfRow_ are still untouched, so the copy stays
            // detached and its next write tries the insert again.
            if (fail) throw Error("The property cannot be written");
        });
        record_ = std::move(next);
        // Attached before the event, so a handler already finds the action with its new number,
        // and a write from there updates the new row instead of inserting a second one.
        attach(row, sessionRow_, number);
        if (core_->events && core_->events->ActionAdded)
            core_->events->ActionAdded(core_->sessionNumber(sessionRow_), number);
        return;
    }
    if (rowId_ == 0) {
        // Held until the action is added to a session.
        if (fail) throw Error("The property cannot be written");
        record_ = std::move(next);
        return;
    }
    const std::int64_t row = rowId_;
    core_->store.transaction([&] {
        detail::updateActionRow(core_->store.database(), row, next);
        if (fail) throw Error("The property cannot be written");
    });
    // Several objects can stand for one row, for instance after reading the same item twice; all
    // of them take the new record. Detached copies sit in the same list with a rowId_ of 0 and are
    // passed over, which keeps their own format and data.
    core_->forEachLive(row, [&](Action& a) {
        if (a.rowId_ == row) a.record_ = next;
    });
    if (core_->events && core_->events->ActionUpdated)
        core_->events->ActionUpdated(core_->sessionNumber(sessionRow_), number_);
}

void Action::attach(std::int64_t rowId, std::int64_t sessionRow, std::int32_t number) {
    rowId_ = rowId;
    // Clearing this ends the tie to the original: later writes update the new row, and removing
    // the original no longer marks this action as removed.
    copyOfRow_ = 0;
    sessionRow_ = sessionRow;
    number_ = number;
    core_->track(rowId, shared_from_this());
}

// Asking for the format the action already has gives a plain copy. The one real conversion is code
// 1 from format 100 to 200; an action without a data type fails that test, because an empty
// optional equals no value.
std::shared_ptr<Action> Action::convertTo(std::int16_t format) const {
    ActionRecord copy = record_;
    if (format != record_.format) {
        if (!(record_.code == 1 && record_.format == 100 && format == 200))
            throw Error("The action cannot be converted to format " + std::to_string(format));
        // Missing public data and data too short for the format-100 layout end in the same error,
        // raised before any copy is made.
        auto converted = record_.publicData ? detail::audiogram100To200(*record_.publicData) : std::nullopt;
        if (!converted) throw Error("The action's data cannot be converted to format 200");
        copy.format = 200;
        copy.privateVersion = 0;
        copy.publicData = std::move(converted);
        // The private data and its version are not converted, so the copy starts without them.
        copy.privateData.reset();
    }
    auto action = std::shared_ptr<Action>(new Action());
    action->core_ = core_;
    action->record_ = std::move(copy);
    action->copyOfRow_ = rowId_;
    action->sessionRow_ = sessionRow_;
    action->number_ = number_;
    action->removed_ = removed_;
    // Listed under the original's row so that removing the original also marks the copy. An
    // original stored nowhere has no row to list it by.
    if (rowId_) core_->track(rowId_, action);
    return action;
}

// ---- Actions

std::int32_t Actions::count() const {
    auto st = core_->store.database().prepare("SELECT count(*) FROM actions WHERE session_id = ?");
    st.bind(1, sessionRow_);
    st.step();
    return static_cast<std::int32_t>(st.integer(0));
}

std::shared_ptr<Action> Actions::item(std::int32_t n) const {
    // The action at the position in one read: a session holds few actions.
    auto outOfRange = [n] {
        return Error("Subscript out of range: no item " + std::to_string(n), runtime::err::SubscriptOutOfRange);
    };
    // SQLite treats a negative OFFSET as 0, so without this test item 0 would return the first
    // action instead of an error.
    if (n < 1) throw outOfRange();
    auto st = core_->store.database().prepare(std::string("SELECT ") + detail::kActionColumnList +
                                              ", id, session_id FROM actions WHERE session_id = ?"
                                              " ORDER BY number LIMIT 1 OFFSET ?");
    // Position n skips n - 1 rows in number order: item 3 uses OFFSET 2. The position need not
    // equal the action's number.
    st.bind(1, sessionRow_).bind(2, n - 1);
    if (!st.step()) throw outOfRange();
    return core_->actionFrom(st, core_);
}

void Actions::add(const std::shared_ptr<Action>& action) {
    if (!action) throw Error("No action to add");
    // A row id of 0 means not stored yet. The removed flag also shuts out a copy whose original
    // was deleted, since such a copy has no row of its own.
    if (action->rowId_ != 0 || action->removed_) throw Error("The action already belongs to a session");
    std::int64_t row = 0;
    std::int32_t number = 0;
    core_->store.transaction([&] {
        number = detail::insertAction(core_->store.database(), sessionRow_, action->record_, &row);
        // Thrown after the insert, so the rollback takes the new row away again; the action stays
        // unattached and can be added later.
        if (core_->hooks.failAddAction) throw Error("The action cannot be added");
    });
    action->attach(row, sessionRow_, number);
    if (core_->events && core_->events->ActionAdded) core_->events->ActionAdded(core_->sessionNumber(sessionRow_), number);
}

// ---- Session

std::shared_ptr<Actions> Session::actions() const {
    auto list = std::make_shared<Actions>();
    list->core_ = core_;
    list->sessionRow_ = rowId_;
    return list;
}

std::shared_ptr<SessionInfo> Session::info() const {
    auto info = std::make_shared<SessionInfo>();
    info->index_ = number_;
    return info;
}

std::int32_t SessionInfo::property(std::string_view name) const {
    if (name == "index") return index_;
    // The comparison is exact, so "Index" with a capital raises this error as well.
    throw Error("Object doesn't support this property or method: " + std::string(name), 438);
}

// ---- Sessions and filter

void DataTypeList::add(const std::shared_ptr<noah::DataType>& dataType) {
    if (!dataType) throw Error("No data type to add");
    // Code and format are copied at this moment; changing the data type afterwards does not change
    // the filter. The list belongs to the client's row, so it applies to all Sessions objects of
    // that client made from this Core.
    core_->filters[clientRow_].emplace_back(dataType->code(), dataType->Format());
}

// With no entry left, filterKeys returns no keys, which Sessions::rows takes as no filter at all
// rather than as a filter that nothing passes.
void Filter::clear() { core_->filters.erase(clientRow_); }

std::shared_ptr<DataTypeList> Filter::dataTypes() const {
    auto list = std::make_shared<DataTypeList>();
    list->core_ = core_;
    list->clientRow_ = clientRow_;
    return list;
}

// Returns the cached session list, reading it again only when client, store stamp or filter keys
// differ. There is one cache for the whole Core, so walking two clients in turn rereads each time.
// The reference lasts until a later call replaces the list; callers should not keep it.
const std::vector<Sessions::Listed>& Sessions::rows() const {
    auto& core = *core_;
    auto& db = core.store.database();
    std::vector<std::uint32_t> wanted = core.filterKeys(clientRow_);
    core.store.read([&] {
        // Stamp and rows are taken in the same read transaction, so the list kept belongs to
        // exactly the state the stamp names.
        const auto stamp = db.changeStamp();
        if (core.walk && core.walk->client == clientRow_ && core.walk->storeStamp == stamp &&
            core.walk->dataTypes == wanted)
            return;
        core.walk.reset();
        detail::Core::Walk walk{clientRow_, stamp, std::move(wanted), {}};
        if (walk.dataTypes.empty()) {
            auto st = db.prepare("SELECT id, number FROM sessions WHERE client_id = ? ORDER BY number");
            st.bind(1, clientRow_);
            while (st.step()) walk.rows.push_back({st.integer(0), static_cast<std::int32_t>(st.integer(1))});
        } else {
            // Each session with the data types of its actions, in position order.
            auto st = db.prepare(
                "SELECT s.id, s.number, a.code, a.format FROM sessions s"
                " JOIN actions a ON a.session_id = s.id AND a.code IS NOT NULL"
                " WHERE s.client_id = ? ORDER BY s.number");
            st.bind(1, clientRow_);
            while (st.step()) {
                const std::int64_t row = st.integer(0);
                // The join gives one row per action, and a session's rows arrive together, so
                // comparing with the last session taken is enough to list each one once. A session
                // with three matching actions is added on the first and skipped on the other two.
                if (!walk.rows.empty() && walk.rows.back().row == row) continue;
                // One matching action is enough. Sessions without any action that has a data type
                // do not come out of the join and are therefore left out.
                if (std::binary_search(walk.dataTypes.begin(), walk.dataTypes.end(),
                                       detail::Core::typeKey(st.integer(2), st.integer(3))))
                    walk.rows.push_back({row, static_cast<std::int32_t>(st.integer(1))});
            }
        }
        core.walk = std::move(walk);
    });
    return core.walk->rows;
}

namespace {

// The action columns of actionFromRow as columns of `a`, then the row's id and session.
std::string qualifiedActionColumns() {
    std::string out;
    std::string_view rest = detail::kActionColumnList;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        out += "a.";
        out += name;
        out += ", ";
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return out + "a.id, a.session_id";
}

// The newest session first by position, stopping at the first that holds an action of the
// code (and, filtered, one of the filter's data types, given as type keys): the sessions'
// (client, number) index read backwards, each session's actions probed through the data-type
// index; then that session's last action of the code. A few keys are bound one by one, which
// SQLite compares directly; more go in as a JSON array, which it first makes a table of.
constexpr std::size_t kBoundKeys = 8;

std::string latestActionQuery(std::size_t keys) {
    static const std::string columns = qualifiedActionColumns();
    std::string types;
    if (keys > 0) {
        types = " AND EXISTS (SELECT 1 FROM actions t WHERE t.session_id = s.id AND t.code IS NOT NULL"
                " AND (((t.code & 65535) << 16) | (t.format & 65535)) IN (";
        if (keys <= kBoundKeys) {
            // Parameters 1 and 2 are the client and the code, so the keys start at 3; two keys
            // give "?3, ?4".
            for (std::size_t k = 0; k < keys; ++k) types += (k ? ", ?" : "?") + std::to_string(3 + k);
        } else {
            types += "SELECT value FROM json_each(?3)";
        }
        types += "))";
    }
    return "SELECT " + columns + " FROM actions a WHERE a.code = ?2 AND a.session_id ="
           " (SELECT s.id FROM sessions s WHERE s.client_id = ?1 AND"
           " EXISTS (SELECT 1 FROM actions c WHERE c.session_id = s.id AND c.code = ?2)" + types +
           " ORDER BY s.number DESC LIMIT 1)"
           " ORDER BY a.number DESC LIMIT 1";
}

const std::string& latestActionQueryFor(std::size_t keys) {
    static const auto texts = [] {
        // Entries 0 to 8 hold the text for that many bound keys, and entry 9 the JSON form, which
        // is the same for any larger number. With 20 keys, min(20, 9) picks entry 9.
        std::array<std::string, kBoundKeys + 2> t;
        for (std::size_t k = 0; k < t.size(); ++k) t[k] = latestActionQuery(k);
        return t;
    }();
    return texts[std::min(keys, kBoundKeys + 1)];
}

} // namespace

std::shared_ptr<Action> Sessions::latestAction(std::int16_t code) const {
    const std::vector<std::uint32_t> wanted = core_->filterKeys(clientRow_);
    auto st = core_->store.database().prepare(latestActionQueryFor(wanted.size()));
    st.bind(1, clientRow_).bind(2, code);
    if (wanted.size() <= kBoundKeys) {
        // Bound as 64 bits because a negative code gives a key above the 32-bit signed range, and
        // SQLite's expression yields that same positive number.
        for (std::size_t k = 0; k < wanted.size(); ++k) st.bind(static_cast<int>(3 + k), std::int64_t(wanted[k]));
    } else {
        std::string keys = "[";
        for (std::uint32_t k : wanted) keys += std::to_string(k) + ",";
        // Overwrites the last comma: "[65736,131272," becomes "[65736,131272]". This branch has
        // more than eight keys, so there is a comma to replace.
        keys.back() = ']';
        st.bind(3, std::string_view(keys));
    }
    if (!st.step()) return nullptr;
    return core_->actionFrom(st, core_);
}

std::int32_t Sessions::count() const { return static_cast<std::int32_t>(rows().size()); }

std::shared_ptr<Session> Sessions::item(std::int32_t n) const {
    // Each call asks rows() again, so if the store or the filter changes in the middle of a walk,
    // later positions refer to the new list.
    const auto& list = rows();
    if (n < 1 || n > static_cast<std::int32_t>(list.size()))
        throw Error("Subscript out of range: no item " + std::to_string(n), runtime::err::SubscriptOutOfRange);
    const Listed& at = list[static_cast<std::size_t>(n - 1)];
    return core_->makeSession(at.row, at.number, core_);
}

std::shared_ptr<noah::Filter> Sessions::filter() const {
    auto f = std::make_shared<noah::Filter>();
    f->core_ = core_;
    f->clientRow_ = clientRow_;
    return f;
}

std::shared_ptr<noah::Sessions> Client::sessions() const {
    auto list = std::make_shared<noah::Sessions>();
    list->core_ = core_;
    list->clientRow_ = rowId_;
    return list;
}

// ---- ModuleServer

ModuleServer::ModuleServer(const Config& config) : core_(std::make_shared<detail::Core>(config)) {
    core_->events = &events;
}

// The events are a member of this object, while the Core may live on in handed-out objects.
// Without this, a later write to one of those would call through a dangling pointer.
ModuleServer::~ModuleServer() { core_->events = nullptr; }

void ModuleServer::readTogether(const std::function<void()>& reads) { core_->store.read(reads); }

FailureHooks& ModuleServer::hooks() { return core_->hooks; }
const Config& ModuleServer::config() const { return core_->config; }
Store& ModuleServer::store() { return core_->store; }

void ModuleServer::registerModule(std::int32_t moduleIdentifier, std::shared_ptr<Connection>& connection,
                                  std::shared_ptr<Action>& actionToOpen, std::shared_ptr<void>& other) {
    if (moduleIdentifier != core_->config.moduleIdentifier)
        throw Error("Module " + std::to_string(moduleIdentifier) + " is not registered with this platform");
    connection = std::make_shared<Connection>();
    other = std::make_shared<Connection>();
    // Cleared first, so with no selected action the caller gets none instead of whatever it passed
    // in.
    actionToOpen.reset();
    const Selection sel = core_->store.selection();
    // A selected action is taken to come with its client and session numbers; both are
    // dereferenced without a test.
    if (sel.actionNumber)
        actionToOpen = core_->loadAction(
            core_->store.actionRow(*sel.clientNumber, *sel.sessionNumber, *sel.actionNumber), core_);
}

std::shared_ptr<Client> ModuleServer::currentClient() {
    if (core_->hooks.failCurrentClient) throw Error("The current client cannot be read");
    auto& db = core_->store.database();
    // Inside a transaction the state of the store is known by its stamp, which costs less to
    // read than the client: a client read at the same state is the one read before.
    std::optional<std::pair<std::int64_t, std::int64_t>> stamp;
    if (core_->store.inTransaction()) {
        stamp = db.changeStamp();
        if (const auto& c = core_->current; c && c->storeStamp == *stamp)
            return c->row ? core_->makeClient(c->row, c->record, core_) : nullptr;
    }
    // Reached when there is no matching kept client, or outside a transaction, where no stamp is
    // taken and the result is not kept. Running several calls inside readTogether is what lets
    // them share one query.
    core_->current.reset();
    auto st = db.prepare(
        "SELECT c.id, c.number, c.first_name, c.last_name, c.birth_date FROM selection sel"
        " JOIN clients c ON c.id = sel.client_id WHERE sel.id = 1");
    std::shared_ptr<Client> client = st.step() ? core_->clientFrom(st, core_) : nullptr;
    if (stamp) core_->keepCurrent(*stamp, client);
    return client;
}

std::shared_ptr<Session> ModuleServer::currentSession() {
    const Selection sel = core_->store.selection();
    if (!sel.sessionNumber) return nullptr;
    return core_->loadSession(core_->store.sessionRow(*sel.clientNumber, *sel.sessionNumber), core_);
}

std::shared_ptr<User> ModuleServer::currentUser() {
    const Selection sel = core_->store.selection();
    if (!sel.userId) return nullptr;
    auto st = core_->store.database().prepare("SELECT name, initials FROM users WHERE id = ?");
    st.bind(1, *sel.userId);
    if (!st.step()) return nullptr;
    auto user = std::make_shared<User>();
    user->name_ = st.text(0);
    user->initials_ = st.text(1);
    return user;
}

std::shared_ptr<Action> ModuleServer::newAction() {
    auto action = std::shared_ptr<Action>(new Action());
    action->core_ = core_;
    // Both row ids stay 0, so property writes are held in memory until Actions::add inserts the
    // record in one go.
    action->record_.creator = core_->config.moduleIdentifier;
    return action;
}

void ModuleServer::removeAction(const std::shared_ptr<Action>& action) {
    if (!action || action->rowId_ == 0) throw Error("The action is not stored");
    const std::int64_t row = action->rowId_;
    // Session number and action number are read before the delete, because markRemoved sets
    // number_ to 0 and the event still has to name the action that went away.
    const std::int32_t sessionNumber = core_->sessionNumber(action->sessionRow_);
    const std::int32_t number = action->number_;
    core_->store.transaction([&] {
        auto st = core_->store.database().prepare("DELETE FROM actions WHERE id = ?");
        st.bind(1, row);
        st.run();
    });
    core_->markRemoved(row);
    if (events.ActionRemoved) events.ActionRemoved(sessionNumber, number);
}

void ModuleServer::removeSession(const std::shared_ptr<Session>& session) {
    if (!session) throw Error("No session to remove");
    auto& db = core_->store.database();
    // The action ids are collected while the session still exists; they are needed after the
    // commit to mark the handed-out actions.
    const auto rows = detail::selectRows(db, "SELECT id FROM actions WHERE session_id = ?", session->rowId_);
    core_->store.transaction([&] {
        auto st = db.prepare("DELETE FROM sessions WHERE id = ?");
        st.bind(1, session->rowId_);
        st.run();
        if (db.changes() != 1) throw Error("The session no longer exists");
    });
    // Marked before the event is raised, so a handler that holds one of these actions already sees
    // number 0 and no session.
    for (std::int64_t row : rows) core_->markRemoved(row);
    if (events.SessionRemoved) events.SessionRemoved(session->number_);
}

void ModuleServer::updateClient(const ClientRecord& client) {
    // Client objects handed out earlier keep the record they were read with; a handler of the
    // event has to ask for the client again to see the change.
    core_->store.updateClient(client);
    if (events.ClientUpdated) events.ClientUpdated();
}

bool ModuleServer::askSafeToClose() {
    std::int16_t canClose = 1, saved = 1;
    if (events.SafeToClose) {
        // With a handler both answers start at 0, so one that sets nothing, or only one of them,
        // keeps the module open. Without a handler the initial 1s stand and closing is allowed.
        // Only exactly 1 counts as yes; -1 does not.
        canClose = saved = 0;
        events.SafeToClose(canClose, saved);
    }
    return canClose == 1 && saved == 1;
}

void ModuleServer::requestClose() {
    if (core_->hooks.failCloseRequest) throw Error("The module cannot be closed now");
    // Counted before the callback, so the callback sees its own request in closeRequests(), and a
    // request is counted even when no callback is set.
    ++core_->closeRequests;
    if (onCloseRequest) onCloseRequest();
}

std::int32_t ModuleServer::closeRequests() const { return core_->closeRequests; }

} // namespace zam::noah
