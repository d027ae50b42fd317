/*
 * Keeps and finds the first outcome of a request per user and key, for kIdempotencyWindowMs, which
 * is 86,400,000 ms.
 */
#include "storage/idempotency.hpp"

namespace veltra::server::storage {

Outcome<std::optional<KeptOutcome>> find_kept_outcome(Database& db, const Id& user_id,
                                                      const std::string& key, std::int64_t now) {
  return db.read([&](Sql& sql) -> Outcome<std::optional<KeptOutcome>> {
    // created_at must be strictly newer than now minus the window, so a record exactly one window
    // old counts as gone.
    auto row = sql.query(
        "SELECT method, path, status, body FROM idempotency_records "
        "WHERE user_id = ? AND key = ? AND created_at > ?",
        user_id, key, now - kIdempotencyWindowMs);
    if (!row.step()) return std::optional<KeptOutcome>();
    return std::optional<KeptOutcome>(
        KeptOutcome{row.text(0), row.text(1), static_cast<int>(row.integer(2)), row.text(3)});
  });
}

Outcome<Nothing> keep_outcome(Database& db, const Id& user_id, const std::string& key,
                              const KeptOutcome& outcome, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    // Each keep first purges expired records of all users.
    sql.query("DELETE FROM idempotency_records WHERE created_at <= ?", now - kIdempotencyWindowMs)
        .run();
    // REPLACE overwrites a record left for the same user and key.
    sql.query(
           "INSERT OR REPLACE INTO idempotency_records "
           "(user_id, key, method, path, status, body, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
           user_id, key, outcome.method, outcome.path, outcome.status, outcome.body, now)
        .run();
    return Nothing{};
  });
}

}  // namespace veltra::server::storage
