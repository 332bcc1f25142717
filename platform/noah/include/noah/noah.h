#pragma once
// The Noah platform as the module sees it: the module server with its events,
// clients, sessions, actions, data types and users. Collections count from 1.
// Every object is handed out as a shared pointer; the module holds and drops
// them as it pleases.
#include "noah/error.h"
#include "noah/store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zam::noah {

namespace detail {
struct Core;
}

class Action;
class Client;
class Session;

// Properties of an action that a test can make fail on writing.
enum class ActionProperty {
    DataTypeCode, DataTypeFormat, PrivateVersion, Date, SecondDate, Time,
    ActionKind, ParentNumber, PublicData, PrivateData, Description
};

// Test hooks: the next matching calls fail as a refused platform call would.
struct FailureHooks {
    bool failAddAction = false;
    bool failReadCreator = false;
    bool failCloseRequest = false;
    bool failCurrentClient = false;
    std::optional<ActionProperty> failWrite;
};

// An action's data type, or one the module made itself (then it belongs to no action).
// One read from an action reads and writes through to that action.
class DataType {
public:
    DataType() = default;
    DataType(std::int16_t code, std::int16_t format) : code_(code), format_(format) {}

    std::int16_t code() const;
    std::int16_t Format() const;
    std::int16_t privateVersion() const;
    void setCode(std::int16_t value);
    void setFormat(std::int16_t value);
    void setPrivateVersion(std::int16_t value);

private:
    friend class Action;
    std::shared_ptr<Action> owner_;
    std::int16_t code_ = 0;
    std::int16_t format_ = 0;
    std::int16_t privateVersion_ = 0;
};

class Action : public std::enable_shared_from_this<Action> {
public:
    ~Action();

    // None when the action carries no data type.
    std::shared_ptr<noah::DataType> DataType();
    std::optional<ByteArray> PublicData() const;
    std::optional<ByteArray> privateData() const;
    // The same arrays as the action holds them, for a reader that only looks at them: no
    // copy; valid while the action lives and nothing writes to it.
    const std::optional<ByteArray>& publicDataView() const { return record_.publicData; }
    const std::optional<ByteArray>& privateDataView() const { return record_.privateData; }
    std::string description() const;
    Date date() const;
    Date secondDate() const;
    Date time() const;
    // The identifier of the module that created the action.
    std::int32_t creator() const;
    // The action's number within its session; 0 once it was removed or while it
    // belongs to no session.
    std::int32_t number() const;
    std::int32_t actionKind() const;    // the numeric property after the data type
    std::int32_t parentNumber() const;  // the numeric property before the creator
    // The session holding the action; none while it belongs to none.
    std::shared_ptr<Session> session() const;

    void setPublicData(ByteArray value);
    void setPrivateData(ByteArray value);
    void setDescription(std::string value);
    void setDate(Date value);
    void setSecondDate(Date value);
    void setTime(Date value);
    void setActionKind(std::int32_t value);
    void setParentNumber(std::int32_t value);

    // A copy of the action in another format, detached: it keeps this action's number,
    // dates and creator, and is stored only by its first property write, as a new
    // action of this action's session. This action itself is never changed by it.
    std::shared_ptr<Action> convertTo(std::int16_t format) const;

    // The property writes that `writes` makes, as one: stored together (one transaction,
    // committed after the last) when it returns, or none of them when one fails, the action
    // then keeping the values it had. Writes of a detached copy store it once, as a new
    // action of its original's session.
    void writeTogether(const std::function<void()>& writes);

private:
    friend class noah::DataType;
    friend class Actions;
    friend class ModuleServer;
    friend struct detail::Core;
    Action() = default;

    void write(ActionProperty property, const std::function<void(ActionRecord&)>& change);
    void attach(std::int64_t rowId, std::int64_t sessionRow, std::int32_t number);
    void store(ActionRecord next, bool fail);

    std::shared_ptr<detail::Core> core_;
    ActionRecord record_;
    std::int64_t rowId_ = 0;        // 0 while the action is stored nowhere
    std::int64_t copyOfRow_ = 0;    // a detached copy: the stored action it was made from
    std::int64_t sessionRow_ = 0;
    std::int32_t number_ = 0;
    bool removed_ = false;
    std::optional<ActionRecord> pending_;  // the writes of writeTogether, not stored yet
};

class Actions {
public:
    std::int32_t count() const;
    // n counts from 1.
    std::shared_ptr<Action> item(std::int32_t n) const;
    // Stores an action that belongs to no session as the next of this session.
    void add(const std::shared_ptr<Action>& action);

private:
    friend class Session;
    std::shared_ptr<detail::Core> core_;
    std::int64_t sessionRow_ = 0;
};

// A member object whose properties are read by name.
class SessionInfo {
public:
    std::int32_t property(std::string_view name) const;

private:
    friend class Session;
    std::int32_t index_ = 0;
};

class Session {
public:
    // The session's number among its client's sessions.
    std::int32_t number() const { return number_; }
    std::shared_ptr<Actions> actions() const;
    std::shared_ptr<SessionInfo> info() const;

private:
    friend struct detail::Core;
    friend class ModuleServer;
    std::shared_ptr<detail::Core> core_;
    std::int64_t rowId_ = 0;
    std::int32_t number_ = 0;
};

// The data types a session list is filtered by.
class DataTypeList {
public:
    void add(const std::shared_ptr<noah::DataType>& dataType);

private:
    friend class Filter;
    std::shared_ptr<detail::Core> core_;
    std::int64_t clientRow_ = 0;
};

class Filter {
public:
    void clear();
    std::shared_ptr<DataTypeList> dataTypes() const;

private:
    friend class Sessions;
    std::shared_ptr<detail::Core> core_;
    std::int64_t clientRow_ = 0;
};

// A client's sessions; while the filter holds data types, only the sessions that
// hold an action of one of them.
class Sessions {
public:
    std::int32_t count() const;
    std::shared_ptr<Session> item(std::int32_t n) const;
    std::shared_ptr<noah::Filter> filter() const;
    // What the walk from the last position down finds first: the last action of data type
    // `code` (by position) in the last session of the list that holds one; none when no
    // session of the list does. One indexed query, however many sessions the client has.
    std::shared_ptr<Action> latestAction(std::int16_t code) const;

private:
    friend class Client;
    friend struct detail::Core;
    struct Listed {
        std::int64_t row = 0;
        std::int32_t number = 0;
    };
    // The sessions in position order. A walk (count, then item by item) reads the store
    // once: the list is kept while neither the store nor the filter's data types changed,
    // also across the client's session lists (a filter set again to what it held keeps it).
    const std::vector<Listed>& rows() const;
    std::shared_ptr<detail::Core> core_;
    std::int64_t clientRow_ = 0;
};

class Client {
public:
    std::int32_t number() const { return record_.number; }
    std::string firstName() const { return record_.firstName; }
    std::string lastName() const { return record_.lastName; }
    // None when the client has no birth date.
    std::optional<Date> birthDate() const { return record_.birthDate; }
    std::shared_ptr<noah::Sessions> sessions() const;

private:
    friend struct detail::Core;
    std::shared_ptr<detail::Core> core_;
    std::int64_t rowId_ = 0;
    ClientRecord record_;
};

class User {
public:
    std::string name() const { return name_; }
    std::string initials() const { return initials_; }

private:
    friend class ModuleServer;
    std::string name_;
    std::string initials_;
};

// What registration hands back besides the action to open.
class Connection {};

struct ModuleServerEvents {
    std::function<void(std::int32_t sessionNumber, std::int32_t actionNumber)> ActionAdded;
    std::function<void(std::int32_t sessionNumber, std::int32_t actionNumber)> ActionRemoved;
    std::function<void(std::int32_t sessionNumber, std::int32_t actionNumber)> ActionUpdated;
    std::function<void()> ClientUpdated;
    std::function<void(std::int16_t& canClose, std::int16_t& saved)> SafeToClose;
    std::function<void(std::int32_t sessionIndex)> SessionRemoved;
};

class ModuleServer {
public:
    explicit ModuleServer(const Config& config);
    ~ModuleServer();
    ModuleServer(const ModuleServer&) = delete;
    ModuleServer& operator=(const ModuleServer&) = delete;

    // Registers the module under the identifier the platform assigned to it
    // (config().moduleIdentifier; any other is refused); gives the connection, the
    // action the platform asks the module to open (none when nothing is selected)
    // and one further object.
    void registerModule(std::int32_t moduleIdentifier, std::shared_ptr<Connection>& connection,
                        std::shared_ptr<Action>& actionToOpen, std::shared_ptr<void>& other);

    std::shared_ptr<Client> currentClient();
    std::shared_ptr<Session> currentSession();
    std::shared_ptr<User> currentUser();

    // A new action created by the module: it carries the module's identifier as its
    // creator and belongs to no session until it is added to one.
    std::shared_ptr<Action> newAction();

    // The reads that `reads` makes of the platform's objects, as one: the store's statements
    // run in one read transaction, seeing one state of the store and taking its lock once.
    // Nothing may be written inside.
    void readTogether(const std::function<void()>& reads);

    ModuleServerEvents events;
    FailureHooks& hooks();
    const Config& config() const;
    Store& store();

    // The platform's side: what its own windows do while the module runs.
    void removeAction(const std::shared_ptr<Action>& action);
    void removeSession(const std::shared_ptr<Session>& session);
    void updateClient(const ClientRecord& client);
    // Asks the module whether it may close; true when both answers are 1.
    bool askSafeToClose();

    // The module's request to be closed (takes no arguments): counted, then handed to
    // onCloseRequest, which the platform's side sets.
    void requestClose();
    std::int32_t closeRequests() const;
    std::function<void()> onCloseRequest;

private:
    std::shared_ptr<detail::Core> core_;
};

} // namespace zam::noah
