// The storage layer's transactions, below the HTTP routes.
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

// The work inserts a row and then throws. write must let the exception out and roll the insert
// back, so a later read on the same connection counts zero users.
TEST(Database, WorkThatThrowsRollsBackAndLeavesTheConnectionUsable) {
  TempDir dir;
  auto db = storage::Database::open((dir.path() / "veltra.db").string());
  ASSERT_TRUE(db) << db.error();

  EXPECT_THROW((*db)->write([](storage::Sql& sql) -> Outcome<Nothing> {
    sql.query("INSERT INTO users (id, name, email, email_key, created_at) VALUES (?, ?, ?, ?, ?)",
              std::string("u-1"), std::string("Ada"), std::string("ada@example.com"),
              std::string("ada@example.com"), 1)
        .run();
    throw std::runtime_error("the work failed half way");
  }),
               std::runtime_error);

  auto users = (*db)->read([](storage::Sql& sql) -> Outcome<std::int64_t> {
    auto row = sql.query("SELECT count(*) FROM users");
    // count(*) always yields exactly one row, so a single step reaches it.
    row.step();
    return row.integer(0);
  });
  ASSERT_TRUE(users) << users.failure().message;
  EXPECT_EQ(*users, 0);
}

}  // namespace
}  // namespace veltra::server::testing
