#pragma once
// The Noah store: one SQLite file holding users, clients, their sessions and the
// sessions' actions, plus the platform's current selection. Every call that
// changes the file is one transaction.
#include "noah/error.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zam::noah {

namespace detail {
class Database;
}

using Date = std::chrono::sys_seconds;
using ByteArray = std::vector<std::uint8_t>;

// Where the store lives and which identifier the platform assigned to the module.
struct Config {
    std::filesystem::path databasePath;
    std::int32_t moduleIdentifier = kDefaultModuleIdentifier;

    static constexpr std::int32_t kDefaultModuleIdentifier = 2301;

    // NOAH_DB names the store, else "noah.sqlite" in moduleFolder; NOAH_MODULE_ID,
    // when set, overrides the module identifier.
    static Config fromEnvironment(const std::filesystem::path& moduleFolder);
};

// Every stored property of an action.
struct ActionRecord {
    std::optional<std::int16_t> code = 0;  // none: the action has no data type
    std::int16_t format = 0;
    std::int16_t privateVersion = 0;
    Date date{};
    Date secondDate{};
    Date time{};
    std::int32_t creator = 0;
    std::int32_t actionKind = 0;    // the numeric property after the data type
    std::int32_t parentNumber = 0;  // the numeric property before the creator
    std::string description;
    std::optional<ByteArray> publicData;
    std::optional<ByteArray> privateData;
};

struct ClientRecord {
    std::int32_t number = 0;
    std::string firstName;
    std::string lastName;
    std::optional<Date> birthDate;  // none: no birth date was given
};

struct ActionSummary {
    std::int32_t sessionNumber = 0;
    std::int32_t actionNumber = 0;
    ActionRecord record;  // blobs are left out; sizes below
    std::optional<std::size_t> publicSize;
    std::optional<std::size_t> privateSize;
};

struct Selection {
    std::optional<std::int32_t> clientNumber;
    std::optional<std::int32_t> sessionNumber;
    std::optional<std::int32_t> actionNumber;
    std::optional<std::int64_t> userId;
};

class Store {
public:
    // Version 2 keeps a missing birth date apart from every date; a store of version 1 is
    // upgraded when it is opened.
    static constexpr int kSchemaVersion = 2;

    enum class Open {
        CreateIfMissing, // a missing file becomes a new store
        ExistingOnly,    // a missing file is an error; nothing is created
    };

    // Opens the store in `file`. A file that exists and is not a store (not an
    // SQLite file, or another program's database) is refused and left as it
    // was; an empty file becomes a new store.
    explicit Store(const std::filesystem::path& file, Open mode = Open::CreateIfMissing);
    // Whether this open made the store: the file was missing or empty.
    bool created() const { return created_; }
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int schemaVersion();

    // Administration: what the platform's own windows do and the tool offers.
    void createClient(const ClientRecord& client);
    void updateClient(const ClientRecord& client);
    std::vector<ClientRecord> clients();
    std::int32_t createSession(std::int32_t clientNumber, Date date);
    std::int64_t createUser(const std::string& name, const std::string& initials);
    std::int32_t storeAction(std::int32_t clientNumber, std::int32_t sessionNumber, const ActionRecord& action);
    ActionRecord readAction(std::int32_t clientNumber, std::int32_t sessionNumber, std::int32_t actionNumber);
    std::vector<ActionSummary> listActions(std::int32_t clientNumber);
    void removeAction(std::int32_t clientNumber, std::int32_t sessionNumber, std::int32_t actionNumber);
    void removeSession(std::int32_t clientNumber, std::int32_t sessionNumber);

    // The platform's current client, session, action and user. Selecting a client
    // clears a session and action of another client.
    Selection selection();
    void select(const Selection& selection);

    // Runs fn inside one transaction: all of it is stored, or nothing.
    void transaction(const std::function<void()>& fn);
    // Runs fn's statements, which only read, inside one read transaction: they see one state
    // of the file and take its lock once. Inside a transaction, fn runs in it.
    void read(const std::function<void()>& fn);
    // Whether a transaction of either kind is open: the file's rows cannot change under it
    // but through this store's own writes.
    bool inTransaction() const { return depth_ > 0; }
    // Whether a birth date of day 0 stands for none: a store of version 1 that could not be
    // upgraded because it was opened only for reading.
    bool dayZeroIsNoBirthDate() const { return dayZeroIsNoBirthDate_; }
    detail::Database& database() { return *db_; }

    // Row ids, for the object model.
    std::int64_t clientRow(std::int32_t clientNumber);
    std::int64_t sessionRow(std::int32_t clientNumber, std::int32_t sessionNumber);
    std::int64_t actionRow(std::int32_t clientNumber, std::int32_t sessionNumber, std::int32_t actionNumber);

private:
    void createSchema();
    void addTypeIndex();
    void upgradeFromVersion1(const std::filesystem::path& file);
    std::unique_ptr<detail::Database> db_;
    int depth_ = 0;
    bool reading_ = false;  // the open transaction is read()'s
    bool created_ = false;
    bool dayZeroIsNoBirthDate_ = false;
};

} // namespace zam::noah
