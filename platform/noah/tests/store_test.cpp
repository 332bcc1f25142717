/*
 * Exercises the SQLite-backed store and the module server built on it, through both the raw
 * records and the client, session and action objects. The fixture makes one client and selects it,
 * since the server finds its current client through the stored selection. Tests then write through
 * one layer and read back through the other, through a reopened server or through a second
 * connection, so a value kept only in memory would show up. Positions in a list count from one and
 * shift after removals and with the filter, while session and action numbers stay fixed. Hooks
 * make chosen calls fail to show what a failure leaves behind.
 */
#include "noah/noah.h"

#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace noah = zam::noah;

namespace {

using noah::ActionProperty;
using noah::ActionRecord;
using noah::ByteArray;

constexpr std::int32_t kModule = 2301;
constexpr std::int32_t kClient = 1234;

ByteArray pattern(std::size_t size, std::uint8_t seed) {
    ByteArray b(size);
    // The cast wraps modulo 256: seed 3 gives 3, 10, 17, and at index 37 the sum 262 becomes 6.
    // Arrays of different seeds differ at every index, so swapped public and private data cannot
    // pass for each other.
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// The default size goes with format 200; callers asking for format 100 pass 19472 where size
// matters. The store takes other sizes too, and some tests use a few bytes to stay quick.
ActionRecord audiogram(std::int16_t format, std::size_t publicSize = 36128) {
    ActionRecord r;
    r.code = 1;
    r.format = format;
    r.privateVersion = 3;
    r.creator = kModule;
    r.publicData = pattern(publicSize, 3);
    r.privateData = pattern(1506, 5);
    r.description = "Korva Audiometric Measurements ";
    return r;
}

class NoahStore : public ::testing::Test {
protected:
    NoahStore() {
        store().createClient({kClient, "Ann", "Lee", {}});
        store().select({kClient, std::nullopt, std::nullopt, std::nullopt});
    }
    noah::Config config() const { return {dir / "noah.sqlite", kModule}; }
    noah::Store& store() { return server->store(); }
    // Takes a position in the selected client's filtered list, not a session number; the two drift
    // apart once a session is removed or a filter is set.
    std::shared_ptr<noah::Session> sessionAt(std::int32_t position) {
        return server->currentClient()->sessions()->item(position);
    }
    // Returns the session's number. The actions are numbered from 1 in the order given, which the
    // tests rely on when they read one back.
    std::int32_t newSessionWith(std::initializer_list<ActionRecord> actions) {
        const auto s = store().createSession(kClient, {});
        for (const auto& a : actions) store().storeAction(kClient, s, a);
        return s;
    }

    zam::testing::TempDir dir;
    // The initializer calls config(), which reads dir, so dir must stay declared above it. A
    // pointer rather than a plain member, so that tests can close and reopen the store.
    std::unique_ptr<noah::ModuleServer> server = std::make_unique<noah::ModuleServer>(config());
};

TEST_F(NoahStore, FullSizeBlobsSurviveAReopenedFile) {
    const auto s = store().createSession(kClient, {});
    auto action = server->newAction();
    action->DataType()->setCode(1);
    action->DataType()->setFormat(200);
    action->DataType()->setPrivateVersion(3);
    action->setPublicData(pattern(36128, 1));
    action->setPrivateData(pattern(1506, 2));
    sessionAt(1)->actions()->add(action);

    // The new server is built before the assignment destroys the old one, so two connections to
    // the file exist for a moment. Handlers and hooks set on the old server do not carry over.
    server = std::make_unique<noah::ModuleServer>(config());
    const auto back = store().readAction(kClient, s, 1);
    EXPECT_EQ(back.publicData, pattern(36128, 1));
    EXPECT_EQ(back.privateData, pattern(1506, 2));
    // The test set no creator: the server filled in its own module number.
    EXPECT_EQ(back.creator, kModule);
    // The version that store files carry: a new number is a decision, not a side effect.
    EXPECT_EQ(store().schemaVersion(), 2);
    // Closed first, so that the version is read from the file by a connection that shares nothing
    // with the server.
    server.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(config().databasePath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2) << "the version stored in the file";
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(NoahStore, EmptyAndMissingArraysStayApart) {
    ActionRecord r = audiogram(200);
    // An empty array must come back as a present value of no bytes, a reset one as no value at
    // all.
    r.publicData = ByteArray{};
    r.privateData.reset();
    const auto s = newSessionWith({r});
    const auto back = store().readAction(kClient, s, 1);
    ASSERT_TRUE(back.publicData.has_value());
    EXPECT_TRUE(back.publicData->empty());
    EXPECT_FALSE(back.privateData.has_value());
}

TEST_F(NoahStore, TextsWithQuotesAndNonAsciiLettersAreStoredUnchanged) {
    // The apostrophe would end a quoted SQL literal if the text were pasted into a statement, and
    // the rest would then run as SQL. The client count at the end shows that the table is still
    // there.
    const std::string first = "O'Brien \"Jo\"; DROP TABLE clients;--";
    const std::string last = "Çelik-Øster Ünal 山田";
    store().updateClient({kClient, first, last, {}});
    ActionRecord r = audiogram(200);
    r.description = "Prüfung 'eins' \"zwei\"";
    const auto s = newSessionWith({r});

    server = std::make_unique<noah::ModuleServer>(config());
    auto client = server->currentClient();
    EXPECT_EQ(client->firstName(), first);
    EXPECT_EQ(client->lastName(), last);
    EXPECT_EQ(store().readAction(kClient, s, 1).description, r.description);
    EXPECT_EQ(store().clients().size(), 1u);
}

TEST_F(NoahStore, CollectionsCountFromOneAndRefuseOtherPositions) {
    newSessionWith({audiogram(200), audiogram(100, 19472)});
    auto sessions = server->currentClient()->sessions();
    ASSERT_EQ(sessions->count(), 1);
    auto actions = sessions->item(1)->actions();
    ASSERT_EQ(actions->count(), 2);
    EXPECT_EQ(actions->item(1)->DataType()->Format(), 200);
    EXPECT_EQ(actions->item(2)->DataType()->Format(), 100);
    // Both edges are tried: 0, which a caller counting from zero would use, and one past the
    // count.
    EXPECT_THROW(actions->item(0), noah::Error);
    EXPECT_THROW(actions->item(3), noah::Error);
    EXPECT_THROW(sessions->item(2), noah::Error);
}

TEST_F(NoahStore, NumbersAreStoredAndDifferFromPositionsAfterARemoval) {
    ActionRecord other = audiogram(200);
    other.code = 7;
    newSessionWith({audiogram(200)});
    const auto s2 = newSessionWith({audiogram(200), other, audiogram(200)});
    // Removing session 1 and action 1 of session 2 moves what is left up by one position: position
    // 1 now holds session 2, whose positions 1 and 2 hold actions 2 and 3.
    store().removeSession(kClient, 1);
    store().removeAction(kClient, s2, 1);

    auto session = sessionAt(1);
    EXPECT_EQ(session->number(), 2);
    EXPECT_EQ(session->info()->property("index"), 2);
    auto actions = session->actions();
    ASSERT_EQ(actions->count(), 2);
    EXPECT_EQ(actions->item(1)->number(), 2);
    EXPECT_EQ(actions->item(2)->number(), 3);
    // A removed number is not handed out again.
    EXPECT_EQ(store().storeAction(kClient, s2, audiogram(200)), 4);
    EXPECT_EQ(store().createSession(kClient, {}), 3);
    // An unknown property name is an error, not an empty value.
    EXPECT_THROW(session->info()->property("Index2"), noah::Error);
}

TEST_F(NoahStore, FilterListsOnlySessionsWithTheAskedDataTypes) {
    ActionRecord other = audiogram(200);
    // Same format as the audiogram but another code: a filter matching on format alone would let
    // session 1 through.
    other.code = 2;
    newSessionWith({other});                          // 1: not an audiogram
    newSessionWith({audiogram(100, 19472)});          // 2: format 100
    newSessionWith({other, audiogram(200)});          // 3: format 200 among others
    newSessionWith({});                               // 4: empty
    auto sessions = server->currentClient()->sessions();
    ASSERT_EQ(sessions->count(), 4);

    auto filter = sessions->filter();
    filter->clear();
    // A type is a pair of code and format, and one matching action is enough to list the whole
    // session: session 3 stays although its first action is of another type.
    filter->dataTypes()->add(std::make_shared<noah::DataType>(1, 200));
    ASSERT_EQ(sessions->count(), 1);
    EXPECT_EQ(sessions->item(1)->number(), 3);

    // The filter belongs to the client: a fresh look at the client sees it too.
    filter->dataTypes()->add(std::make_shared<noah::DataType>(1, 100));
    auto again = server->currentClient()->sessions();
    // Several types widen the list: a session needs to match one of them, not all.
    ASSERT_EQ(again->count(), 2);
    EXPECT_EQ(again->item(1)->number(), 2);
    EXPECT_EQ(again->item(2)->number(), 3);

    again->filter()->clear();
    EXPECT_EQ(sessions->count(), 4);
}

TEST_F(NoahStore, AFilteredListInHandFollowsEveryWriteToTheStore) {
    ActionRecord other = audiogram(200);
    other.code = 2;
    newSessionWith({audiogram(200)});
    const auto plain = newSessionWith({other});
    auto sessions = server->currentClient()->sessions();
    sessions->filter()->clear();
    sessions->filter()->dataTypes()->add(std::make_shared<noah::DataType>(1, 200));
    ASSERT_EQ(sessions->count(), 1);

    // This program's write: the session that had no audiogram now has one.
    store().storeAction(kClient, plain, audiogram(200));
    ASSERT_EQ(sessions->count(), 2);
    EXPECT_EQ(sessions->item(2)->number(), plain);

    // Another connection's writes, as the command-line tool makes them.
    {
        // A second Store on the same file stands for another process; ExistingOnly keeps it from
        // making a new file if the path were wrong. It goes out of scope before the later checks.
        noah::Store tool(config().databasePath, noah::Store::Open::ExistingOnly);
        const auto s = tool.createSession(kClient, {});
        tool.storeAction(kClient, s, audiogram(200));
        ASSERT_EQ(sessions->count(), 3);
        EXPECT_EQ(sessions->item(3)->number(), s);
        // Sessions 2 and 3 remain, so the list held since the start must shrink as well as grow,
        // and position 3 becomes invalid again.
        tool.removeSession(kClient, 1);
    }
    ASSERT_EQ(sessions->count(), 2);
    EXPECT_EQ(sessions->item(1)->number(), plain);
    EXPECT_THROW(sessions->item(3), noah::Error);

    // The filter set again to what it holds, in another order, is the same filter; the list
    // still follows the store.
    sessions->filter()->clear();
    sessions->filter()->dataTypes()->add(std::make_shared<noah::DataType>(1, 100));
    sessions->filter()->dataTypes()->add(std::make_shared<noah::DataType>(1, 200));
    ASSERT_EQ(sessions->count(), 2);
    sessions->filter()->clear();
    sessions->filter()->dataTypes()->add(std::make_shared<noah::DataType>(1, 200));
    sessions->filter()->dataTypes()->add(std::make_shared<noah::DataType>(1, 100));
    {
        noah::Store tool(config().databasePath, noah::Store::Open::ExistingOnly);
        // The new session counts although its data is only 10 bytes: the filter looks at the
        // action's type, not at the size of its data.
        tool.storeAction(kClient, tool.createSession(kClient, {}), audiogram(100, 10));
    }
    EXPECT_EQ(server->currentClient()->sessions()->count(), 3);

    // And the filter's own change.
    sessions->filter()->clear();
    EXPECT_EQ(sessions->count(), 3);
}

// The latest action of a code is what the walk from the last session down and from each
// session's last action down finds first, for every filter, also one the code is not in;
// another client's newer actions are never it.
TEST_F(NoahStore, TheLatestActionIsWhatTheWalkFindsFirst) {
    // The code is optional, so that one action can be stored without any.
    auto typed = [](std::optional<std::int16_t> code, std::int16_t format) {
        ActionRecord r = audiogram(format, 4);
        r.code = code;
        return r;
    };
    newSessionWith({typed(1, 200), typed(2, 1), typed(1, 100)});
    newSessionWith({typed(2, 1), typed(-3, -4)});
    newSessionWith({typed(1, 300), typed(std::nullopt, 0)});
    newSessionWith({});
    // The second client gets its actions last, each with a code the walk asks for, so a query that
    // forgot to restrict itself to one client would pick these.
    store().createClient({kClient + 1, "Bo", "Ek", {}});
    for (std::int16_t code : {1, 2, -3}) {
        const auto s = store().createSession(kClient + 1, {});
        store().storeAction(kClient + 1, s, typed(code, 200));
    }

    using Types = std::vector<std::pair<std::int16_t, std::int16_t>>;
    // Writes an action as session.action, such as 2.1, so that two lookups are compared by what
    // they found and not by object identity.
    auto where = [](const std::shared_ptr<noah::Action>& a) {
        return a ? std::to_string(a->session()->number()) + "." + std::to_string(a->number()) : std::string("none");
    };
    // Held across all rounds and across the later change of selection, so the same list object
    // must follow each new filter.
    const auto sessions = server->currentClient()->sessions();
    // The last filter holds more types than the query binds one by one.
    for (const Types& types :
         {Types{}, Types{{1, 200}}, Types{{1, 100}, {1, 200}}, Types{{2, 1}}, Types{{1, 300}}, Types{{-3, -4}},
          Types{{7, 7}}, Types{{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}, {1, 100}}}) {
        sessions->filter()->clear();
        for (const auto& [code, format] : types)
            sessions->filter()->dataTypes()->add(std::make_shared<noah::DataType>(code, format));
        for (std::int16_t code : {1, 2, -3, 0, 5}) {
            std::shared_ptr<noah::Action> walked;
            // The plain, slow way to the answer. The filter only chooses sessions: with {1, 200}
            // just session 1 is listed, yet code 1 finds action 1.3, which is of format 100. With
            // no filter, code 1 gives 3.1 and code 2 gives 2.1.
            for (std::int32_t i = sessions->count(); i >= 1 && !walked; --i) {
                const auto actions = sessions->item(i)->actions();
                for (std::int32_t j = actions->count(); j >= 1 && !walked; --j) {
                    const auto a = actions->item(j);
                    // DataType() is checked before use because one of the stored actions has no
                    // code.
                    if (a->DataType() && a->DataType()->code() == code) walked = a;
                }
            }
            SCOPED_TRACE(::testing::Message() << types.size() << " types, first " << (types.empty() ? 0 : types[0].first)
                                              << ", code " << code);
            EXPECT_EQ(where(sessions->latestAction(code)), where(walked));
        }
    }
    sessions->filter()->clear();

    // Each client's list is its own, walked in turn.
    EXPECT_EQ(sessions->count(), 4);
    store().select({kClient + 1, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(server->currentClient()->sessions()->count(), 3);
    // The list stays bound to the client it came from, whichever client is selected later.
    EXPECT_EQ(sessions->count(), 4);
}

// The current client read inside a read follows every change of the selection and of the
// client, by this store or by another program's between two reads.
TEST_F(NoahStore, TheCurrentClientInAReadFollowsTheSelection) {
    // Fetches the client inside readTogether and returns its number and last name, or "none" when
    // nobody is selected. Both parts are needed: the number shows a change of selection, the name
    // a change to the same client.
    auto inARead = [&] {
        std::string who = "none";
        server->readTogether([&] {
            if (auto c = server->currentClient()) who = std::to_string(c->number()) + " " + c->lastName();
        });
        return who;
    };
    store().createClient({kClient + 1, "Bo", "Ek", {}});
    EXPECT_EQ(inARead(), std::to_string(kClient) + " Lee");
    EXPECT_EQ(inARead(), std::to_string(kClient) + " Lee");  // read again at the same state
    store().select({kClient + 1, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(inARead(), std::to_string(kClient + 1) + " Ek");
    server->updateClient({kClient + 1, "Bo", "Berg", {}});
    EXPECT_EQ(inARead(), std::to_string(kClient + 1) + " Berg");
    {
        // The change comes from another connection, so the server gets no call that could tell it
        // to drop what it read before; it has to notice from the store.
        noah::Store tool(config().databasePath, noah::Store::Open::ExistingOnly);
        tool.select({kClient, std::nullopt, std::nullopt, std::nullopt});
    }
    EXPECT_EQ(inARead(), std::to_string(kClient) + " Lee");
    {
        noah::Store tool(config().databasePath, noah::Store::Open::ExistingOnly);
        // An empty selection clears the client, which must read as null and not as the client last
        // seen.
        tool.select({});
    }
    EXPECT_EQ(inARead(), "none");
    EXPECT_EQ(server->currentClient(), nullptr);
}

TEST_F(NoahStore, ActionRemovedIsRaisedAndTheRemovedNumberReadsZero) {
    const auto s = newSessionWith({audiogram(200), audiogram(200)});
    std::vector<std::pair<int, int>> removed;
    server->events.ActionRemoved = [&](std::int32_t session, std::int32_t action) { removed.emplace_back(session, action); };
    auto action = sessionAt(1)->actions()->item(2);
    // A second handle to the same stored action, fetched separately: the removal has to reach
    // handles that were not passed to removeAction.
    auto sameAction = sessionAt(1)->actions()->item(2);
    server->removeAction(action);

    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], std::make_pair(s, 2));
    EXPECT_EQ(action->number(), 0);
    EXPECT_EQ(sameAction->number(), 0);
    EXPECT_EQ(sameAction->DataType()->code(), 1);  // still readable after the removal
    // A removed action refuses writes instead of being stored anew.
    EXPECT_THROW(action->setDescription("x"), noah::Error);
    EXPECT_EQ(sessionAt(1)->actions()->count(), 1);
}

TEST_F(NoahStore, SessionRemovedCarriesTheIndexThatTheMemberObjectKeeps) {
    newSessionWith({audiogram(200)});
    const auto s = newSessionWith({audiogram(200)});
    auto session = sessionAt(2);
    // Taken before the removal, to show that removing a session also zeroes the numbers of actions
    // already handed out from it.
    auto action = session->actions()->item(1);
    std::vector<std::int32_t> indexes;
    server->events.SessionRemoved = [&](std::int32_t index) { indexes.push_back(index); };
    server->removeSession(session);

    EXPECT_EQ(indexes, std::vector<std::int32_t>{s});
    EXPECT_EQ(action->number(), 0);
    // Unlike an action's number, the index survives the removal, so a handler can still match its
    // object to the index the event carries.
    EXPECT_EQ(session->info()->property("index"), s);
    EXPECT_EQ(server->currentClient()->sessions()->count(), 1);
}

TEST_F(NoahStore, ANewActionHoldsItsWritesUntilItIsAdded) {
    const auto s = store().createSession(kClient, {});
    int added = 0;
    server->events.ActionAdded = [&](std::int32_t, std::int32_t) { ++added; };
    auto action = server->newAction();
    ASSERT_NE(action->DataType(), nullptr);
    action->DataType()->setCode(1);
    action->DataType()->setFormat(200);
    action->setDescription("held");
    // Number 0 and a null session mark an action that is not stored; the setters above changed
    // only the object.
    EXPECT_EQ(action->number(), 0);
    EXPECT_EQ(action->session(), nullptr);
    EXPECT_TRUE(store().listActions(kClient).empty());

    sessionAt(1)->actions()->add(action);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(action->number(), 1);
    EXPECT_EQ(action->session()->number(), s);
    action->setActionKind(52);  // now written through at once
    const auto back = store().readAction(kClient, s, 1);
    EXPECT_EQ(back.description, "held");
    EXPECT_EQ(back.actionKind, 52);
    EXPECT_EQ(back.creator, kModule);
    // An action can be added only once; a second add fails rather than storing a duplicate.
    EXPECT_THROW(sessionAt(1)->actions()->add(action), noah::Error);
}

// Picks the call that is made to fail; the checks after the branch are shared by both cases.
enum class Failing { AddAction, WriteProperty };

class InjectedFailure : public NoahStore, public ::testing::WithParamInterface<Failing> {};

TEST_P(InjectedFailure, LeavesTheStoreUnchanged) {
    const auto s = newSessionWith({audiogram(200)});
    const ActionRecord before = store().readAction(kClient, s, 1);
    auto stored = sessionAt(1)->actions()->item(1);
    if (GetParam() == Failing::AddAction) {
        // The hook belongs to the server's objects, so direct calls on store() still work while it
        // is set.
        server->hooks().failAddAction = true;
        auto action = server->newAction();
        action->setPublicData(pattern(36128, 9));
        EXPECT_THROW(sessionAt(1)->actions()->add(action), noah::Error);
        EXPECT_EQ(action->number(), 0);
    } else {
        server->hooks().failWrite = ActionProperty::PublicData;
        EXPECT_THROW(stored->setPublicData(pattern(36128, 9)), noah::Error);
        EXPECT_EQ(stored->PublicData(), before.publicData);
        // The hook names one property, so a write of another one must still go through. The old
        // description is put back afterwards because the shared checks compare the record with its
        // first state.
        stored->setDescription("other properties still write");
        EXPECT_EQ(store().readAction(kClient, s, 1).description, "other properties still write");
        stored->setDescription(before.description);
    }
    const auto list = store().listActions(kClient);
    ASSERT_EQ(list.size(), 1u);
    const ActionRecord after = store().readAction(kClient, s, 1);
    EXPECT_EQ(after.publicData, before.publicData);
    EXPECT_EQ(after.description, before.description);
    // The next action number shows whether a rolled-back call left a trace.
    EXPECT_EQ(store().storeAction(kClient, s, audiogram(200)), 2);
}

INSTANTIATE_TEST_SUITE_P(Hooks, InjectedFailure, ::testing::Values(Failing::AddAction, Failing::WriteProperty));

TEST_F(NoahStore, ReadingTheCreatorCanBeMadeToFail) {
    newSessionWith({audiogram(200)});
    auto action = sessionAt(1)->actions()->item(1);
    EXPECT_EQ(action->creator(), kModule);
    server->hooks().failReadCreator = true;
    EXPECT_THROW(action->creator(), noah::Error);
}

TEST_F(NoahStore, RegistrationHandsOutTheSelectedAction) {
    const auto s = newSessionWith({audiogram(200), audiogram(100, 19472)});
    store().select({kClient, s, 2, std::nullopt});
    const auto user = store().createUser("Dr. Ünal", "DU");
    // select replaces the whole selection, so the current one is read first and only the user is
    // filled in; a fresh record would drop the client, session and action.
    auto sel = store().selection();
    sel.userId = user;
    store().select(sel);

    std::shared_ptr<noah::Connection> connection;
    std::shared_ptr<noah::Action> action;
    std::shared_ptr<void> other;
    server->registerModule(kModule, connection, action, other);
    // registerModule answers through its reference parameters: the connection, and the action that
    // the selection names.
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->number(), 2);
    EXPECT_EQ(action->DataType()->Format(), 100);
    EXPECT_EQ(server->currentSession()->number(), s);
    EXPECT_EQ(server->currentUser()->name(), "Dr. Ünal");
    // Only the module number the server was configured with can register.
    EXPECT_THROW(server->registerModule(kModule + 1, connection, action, other), noah::Error);

    store().select({});
    // With nothing selected, registration still succeeds, and action is set to null.
    server->registerModule(kModule, connection, action, other);
    EXPECT_EQ(action, nullptr);
    EXPECT_EQ(server->currentClient(), nullptr);
    EXPECT_EQ(server->currentSession(), nullptr);
    EXPECT_EQ(server->currentUser(), nullptr);
}

TEST_F(NoahStore, TheOtherEventsReachTheModule) {
    newSessionWith({audiogram(200)});
    std::vector<std::string> seen;
    server->events.ActionUpdated = [&](std::int32_t s, std::int32_t a) {
        seen.push_back("updated " + std::to_string(s) + "/" + std::to_string(a));
    };
    server->events.ClientUpdated = [&] { seen.push_back("client"); };
    sessionAt(1)->actions()->item(1)->setActionKind(52);
    server->updateClient({kClient, "Ann", "Lee-Smith", {}});
    EXPECT_EQ(seen, (std::vector<std::string>{"updated 1/1", "client"}));
    EXPECT_EQ(server->currentClient()->lastName(), "Lee-Smith");

    // Closing goes ahead when no handler is set. Otherwise the handler fills in two answers, and 1
    // and 0 together mean no, while 1 and 1 mean yes.
    EXPECT_TRUE(server->askSafeToClose());  // nobody listening
    server->events.SafeToClose = [](std::int16_t& a, std::int16_t& b) { a = 1, b = 0; };
    EXPECT_FALSE(server->askSafeToClose());
    server->events.SafeToClose = [](std::int16_t& a, std::int16_t& b) { a = 1, b = 1; };
    EXPECT_TRUE(server->askSafeToClose());
}

TEST_F(NoahStore, AStoreOfANewerSchemaIsRefused) {
    server.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(config().databasePath.c_str(), &db), SQLITE_OK);
    // Any version above the 2 that this code writes would do. The file is otherwise a valid store,
    // so the version alone causes the refusal.
    sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(noah::Store(config().databasePath), noah::Error);
}

} // namespace

namespace {

// The module's stand-in opens its store by the tool's rule: a missing store is
// made, anything else that is not a store is refused and left untouched.
TEST(NoahStoreFile, TheModuleServerRefusesAFileThatIsNotAStore) {
    zam::testing::TempDir dir;
    const auto path = dir / "noah.sqlite";
    // The temporary stream is destroyed at the end of this statement, so the byte is in the file
    // before the server opens it.
    std::ofstream(path, std::ios::binary) << "\x01";
    EXPECT_THROW(noah::ModuleServer({path, kModule}), noah::Error);
    std::ifstream in(path, std::ios::binary);
    // One unchanged byte proves that the refusal came before anything was written to the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x01");

    const auto missing = dir / "new.sqlite";
    noah::ModuleServer server({missing, kModule});
    EXPECT_TRUE(server.store().created());
    // ExistingOnly must fail without leaving an empty file behind, because a later open would find
    // that file at the path.
    EXPECT_THROW(noah::Store(dir / "absent.sqlite", noah::Store::Open::ExistingOnly), noah::Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.sqlite"));
}

} // namespace

TEST_F(NoahStore, TheModulesCloseRequestIsCountedAndHandedOn) {
    int handed = 0;
    // Counted even though there is no handler, which is why the total is 2 while only one request
    // was handed on.
    server->requestClose(); // nobody listening yet
    server->onCloseRequest = [&] { ++handed; };
    server->requestClose();
    EXPECT_EQ(server->closeRequests(), 2);
    EXPECT_EQ(handed, 1);
    server->hooks().failCloseRequest = true;
    // A failing request is neither counted nor handed on, so both numbers stay as they were.
    EXPECT_THROW(server->requestClose(), noah::Error);
    EXPECT_EQ(server->closeRequests(), 2);
    EXPECT_EQ(handed, 1);
}

// Writes grouped with writeTogether reach the file all at once, or not at all when one fails.
TEST_F(NoahStore, GroupedWritesAreOneTransaction) {
    const auto s = newSessionWith({audiogram(200)});
    const ActionRecord before = store().readAction(kClient, s, 1);
    // Shared by both runs of the group: the final value of 1 shows that the failed run raised no
    // event and that the successful one raised one for its four writes.
    int updates = 0;
    server->events.ActionUpdated = [&](std::int32_t, std::int32_t) { ++updates; };
    auto action = sessionAt(1)->actions()->item(1);
    // Captures the variable action by reference, so after the reopen the same lambda works on the
    // handle assigned from the new server.
    auto group = [&] {
        action->setActionKind(52);
        action->setPublicData(pattern(36128, 9));
        action->setPrivateData(pattern(1506, 11));
        action->setDescription("grouped");
    };

    // Failing on the last write means the three before it had already been made and must be
    // undone.
    server->hooks().failWrite = ActionProperty::Description;  // the last write of the group
    EXPECT_THROW(action->writeTogether(group), noah::Error);
    EXPECT_EQ(action->PublicData(), before.publicData);
    // Closed before the new server is built, so the comparison rests on what the file holds and
    // not on anything the old connection kept.
    server.reset();
    server = std::make_unique<noah::ModuleServer>(config());
    {
        const ActionRecord after = store().readAction(kClient, s, 1);
        EXPECT_EQ(after.publicData, before.publicData);
        EXPECT_EQ(after.privateData, before.privateData);
        EXPECT_EQ(after.actionKind, before.actionKind);
        EXPECT_EQ(after.description, before.description);
    }

    // Set again because the handlers went away with the old server.
    server->events.ActionUpdated = [&](std::int32_t, std::int32_t) { ++updates; };
    action = sessionAt(1)->actions()->item(1);
    action->writeTogether(group);
    EXPECT_EQ(updates, 1);
    server.reset();
    server = std::make_unique<noah::ModuleServer>(config());
    const ActionRecord after = store().readAction(kClient, s, 1);
    EXPECT_EQ(after.publicData, pattern(36128, 9));
    EXPECT_EQ(after.privateData, pattern(1506, 11));
    EXPECT_EQ(after.actionKind, 52);
    EXPECT_EQ(after.description, "grouped");
    // Properties the group did not touch must come through the transaction unchanged.
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(after.date, before.date);
}
