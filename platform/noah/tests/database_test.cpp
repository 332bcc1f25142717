#include "../src/sqlite.h"

#include "testing/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using zam::noah::detail::Database;

// Statements are kept for reuse once their user is done: a kept one must carry no values of
// its last use, a text in use twice must give each user its own rows, and a statement left
// between rows must not keep the file from another connection's writes.
TEST(NoahDatabase, ReusedStatementsStartCleanAndHoldNoLock) {
    zam::testing::TempDir dir;
    const auto file = dir.path() / "t.sqlite";
    Database db(file);
    db.exec("CREATE TABLE t(x INTEGER); INSERT INTO t VALUES(1), (2), (3)");
    constexpr const char* kFrom = "SELECT x FROM t WHERE x >= ? ORDER BY x";
    {
        auto first = db.prepare(kFrom);
        first.bind(1, 2);
        ASSERT_TRUE(first.step());
        EXPECT_EQ(first.integer(0), 2);
        {
            auto second = db.prepare(kFrom);
            second.bind(1, 1);
            ASSERT_TRUE(second.step());
            EXPECT_EQ(second.integer(0), 1);
        }
        ASSERT_TRUE(first.step());
        EXPECT_EQ(first.integer(0), 3);
    }
    // Unbound, the parameter is NULL: no row, where a kept value would give some.
    EXPECT_FALSE(db.prepare(kFrom).step());

    {
        auto between = db.prepare(kFrom);
        between.bind(1, 1);
        ASSERT_TRUE(between.step()); // left with rows to come
    }
    Database other(file);
    other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES(4); COMMIT");
    auto count = db.prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 4);
}

} // namespace
