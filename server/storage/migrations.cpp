/*
 * Brings a database's schema up to the newest version, tracked in SQLite's user_version. Entry i
 * of kMigrations moves a file from version i to i + 1, so the newest version is the number of
 * entries. migrate runs at open and applies each missing entry in its own transaction, together
 * with the version bump. The single entry creates the tables for users, sessions, tokens, tags,
 * goals and steps, tasks, habits and check-ins, tag links and idempotency records. Per-user rows
 * cascade away with their user through foreign keys.
 */
#include "storage/migrations.hpp"

#include <array>
#include <string>

namespace veltra::server::storage {
namespace {

// Append only: a released migration never changes, a new version adds a new entry.
constexpr std::array<const char*, 1> kMigrations = {
    R"sql(
CREATE TABLE users (
  id            TEXT PRIMARY KEY,
  name          TEXT NOT NULL,
  email         TEXT NOT NULL,
  email_key     TEXT NOT NULL UNIQUE,
  password_hash TEXT,
  avatar_url    TEXT NOT NULL DEFAULT '',
  google_sub    TEXT UNIQUE,
  created_at    INTEGER NOT NULL
);

CREATE TABLE sessions (
  id         TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_user ON sessions(user_id);

CREATE TABLE access_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX access_tokens_by_session ON access_tokens(session_id);
CREATE INDEX access_tokens_by_expiry ON access_tokens(expires_at);

CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at    INTEGER
) WITHOUT ROWID;
CREATE INDEX refresh_tokens_by_session ON refresh_tokens(session_id);
CREATE INDEX refresh_tokens_by_expiry ON refresh_tokens(expires_at);

CREATE TABLE tags (
  id         TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name       TEXT NOT NULL,
  color      TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX tags_by_user ON tags(user_id, created_at);

CREATE TABLE goals (
  id           TEXT PRIMARY KEY,
  user_id      TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title        TEXT NOT NULL,
  description  TEXT NOT NULL DEFAULT '',
  deadline     TEXT,
  priority     TEXT NOT NULL,
  completed    INTEGER NOT NULL DEFAULT 0,
  completed_at INTEGER,
  created_at   INTEGER NOT NULL,
  updated_at   INTEGER NOT NULL
);
CREATE INDEX goals_by_user ON goals(user_id, created_at);

CREATE TABLE tasks (
  id           TEXT PRIMARY KEY,
  user_id      TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title        TEXT NOT NULL,
  description  TEXT NOT NULL DEFAULT '',
  deadline     TEXT,
  priority     TEXT NOT NULL,
  completed    INTEGER NOT NULL DEFAULT 0,
  completed_at INTEGER,
  created_at   INTEGER NOT NULL,
  updated_at   INTEGER NOT NULL,
  goal_id      TEXT REFERENCES goals(id) ON DELETE SET NULL,
  goal_step_id TEXT
);
CREATE INDEX tasks_by_user ON tasks(user_id, created_at);
CREATE INDEX tasks_by_goal ON tasks(goal_id);

CREATE TABLE goal_steps (
  goal_id        TEXT NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
  id             TEXT NOT NULL,
  position       INTEGER NOT NULL,
  description    TEXT NOT NULL DEFAULT '',
  completed      INTEGER NOT NULL DEFAULT 0,
  completed_at   INTEGER,
  deadline       TEXT,
  linked_task_id TEXT REFERENCES tasks(id) ON DELETE SET NULL,
  PRIMARY KEY (goal_id, id)
) WITHOUT ROWID;
CREATE INDEX goal_steps_by_linked_task ON goal_steps(linked_task_id);

CREATE TABLE habits (
  id         TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name       TEXT NOT NULL,
  frequency  TEXT NOT NULL,
  times      INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX habits_by_user ON habits(user_id, created_at);

CREATE TABLE check_ins (
  habit_id TEXT NOT NULL REFERENCES habits(id) ON DELETE CASCADE,
  id       TEXT NOT NULL,
  period   TEXT NOT NULL,
  count    INTEGER NOT NULL,
  PRIMARY KEY (habit_id, id),
  UNIQUE (habit_id, period)
) WITHOUT ROWID;

CREATE TABLE task_tags (
  task_id  TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
  tag_id   TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (task_id, tag_id)
) WITHOUT ROWID;
CREATE INDEX task_tags_by_tag ON task_tags(tag_id);

CREATE TABLE goal_tags (
  goal_id  TEXT NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
  tag_id   TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (goal_id, tag_id)
) WITHOUT ROWID;
CREATE INDEX goal_tags_by_tag ON goal_tags(tag_id);

CREATE TABLE habit_tags (
  habit_id TEXT NOT NULL REFERENCES habits(id) ON DELETE CASCADE,
  tag_id   TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (habit_id, tag_id)
) WITHOUT ROWID;
CREATE INDEX habit_tags_by_tag ON habit_tags(tag_id);

CREATE TABLE idempotency_records (
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  key        TEXT NOT NULL,
  method     TEXT NOT NULL,
  path       TEXT NOT NULL,
  status     INTEGER NOT NULL,
  body       TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, key)
) WITHOUT ROWID;
CREATE INDEX idempotency_records_by_age ON idempotency_records(created_at);
)sql",
};

// A new file reports user_version 0, the version before any migration.
int schema_version(const Sql& sql) {
  auto query = sql.query("PRAGMA user_version");
  // The 0 fallback covers a query that yields no row.
  return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

}  // namespace

// With one entry, the newest version is 1.
int newest_schema_version() { return static_cast<int>(kMigrations.size()); }

void migrate(const Sql& sql) {
  // A file from a newer build may hold tables this code does not know, so it is refused rather
  // than used. open turns the thrown error into a failed Result.
  if (schema_version(sql) > newest_schema_version()) {
    throw SqliteError(SQLITE_ERROR, "the database was written by a newer veltra-server");
  }
  // Starting at the stored version skips entries already applied. A file at version 0 runs entry 0
  // and ends at 1, while a file at 1 runs nothing.
  for (int version = schema_version(sql); version < newest_schema_version(); ++version) {
    // Each entry gets its own transaction, so the schema change and the version bump commit
    // together or not at all. If a later entry fails, earlier ones stay committed and the next
    // open resumes from them.
    sql.exec("BEGIN IMMEDIATE");
    try {
      // Entry version holds the script from version to version + 1.
      sql.exec(kMigrations[static_cast<std::size_t>(version)]);
      // PRAGMA takes no bound parameters; the value is our own integer.
      sql.exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
      sql.exec("COMMIT");
    } catch (...) {
      // Undoes the partial script before the error leaves, so no half-built schema stays under the
      // old version number.
      sql.exec("ROLLBACK");
      throw;
    }
  }
}

}  // namespace veltra::server::storage
