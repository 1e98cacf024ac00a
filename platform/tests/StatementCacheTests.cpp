/*
 * Runs cached SQLite statements against a three-row in-memory table, rebuilt for each test.
 * SqliteStatement borrows from the fixture's cache for its scope, so the tests use nested scopes
 * to have one text borrowed twice or given back and borrowed again. The last test follows a failed
 * prepare through to Step.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/registry/SqliteStatement.h"
#include "platform/registry/StatementCache.h"

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES(1),(2),(3);", nullptr,
                                          nullptr, nullptr));
    }
    void TearDown() override
    {
        // Must come before the close: sqlite3_close refuses with SQLITE_BUSY while the connection
        // has unfinalized statements.
        cache.Clear();
        sqlite3_close(db);
    }
    sqlite3* db = nullptr;
    StatementCache cache;
};

const char* const kSelectAbove = "SELECT v FROM t WHERE v > ?1 ORDER BY v";

}  // namespace

TEST_F(StatementCacheTest, AStatementComesBackResetWithoutItsBindings)
{
    sqlite3_stmt* first = nullptr;
    {
        SqliteStatement st(cache, db, kSelectAbove);
        ASSERT_EQ(SQLITE_ROW, st.Bind(1, int64_t(1)).Step());
        EXPECT_EQ(2, st.ColumnInt(0));
        bool* lent = nullptr;
        int error = 0;
        // Lent: a second borrower of the same text gets a statement of its own.
        first = cache.Lend(db, kSelectAbove, &lent, &error);
        // Null marks a statement the cache does not hold, so the test finalizes it itself.
        EXPECT_EQ(nullptr, lent);
        sqlite3_finalize(first);
    }
    // Back in the cache, read from its start with no value bound (NULL: no row is above it).
    SqliteStatement again(cache, db, kSelectAbove);
    // With 1 still bound this would give a row: 3 if not reset, 2 if reset.
    EXPECT_EQ(SQLITE_DONE, again.Step());
}

TEST_F(StatementCacheTest, AStatementNestedInItsOwnLoopReadsOnItsOwn)
{
    SqliteStatement outer(cache, db, kSelectAbove);
    outer.Bind(1, int64_t(0));
    std::vector<int64_t> pairs;
    while (outer.Step() == SQLITE_ROW) {
        SqliteStatement inner(cache, db, kSelectAbove);
        inner.Bind(1, outer.ColumnInt(0));
        while (inner.Step() == SQLITE_ROW) pairs.push_back(outer.ColumnInt(0) * 10 + inner.ColumnInt(0));
    }
    // Outer 1 pairs with 2 and 3, outer 2 with 3, outer 3 with nothing.
    EXPECT_EQ((std::vector<int64_t>{12, 13, 23}), pairs);
}

TEST_F(StatementCacheTest, SqlThatDoesNotPrepareGivesItsError)
{
    SqliteStatement st(cache, db, "SELECT nothing FROM nowhere");
    EXPECT_FALSE(st.Ok());
    EXPECT_EQ(SQLITE_ERROR, st.PrepareError());
    EXPECT_EQ(SQLITE_ERROR, st.Step());
}
