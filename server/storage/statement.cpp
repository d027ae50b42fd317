/*
 * Implements row stepping, column reading and error reporting for the SQLite wrappers, turning
 * each failing result code into a SqliteError that carries the connection's message.
 */
#include "storage/statement.hpp"

namespace veltra::server::storage {

bool Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  // Any code other than ROW or DONE, such as busy or a constraint failure, throws.
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteError(rc, sqlite3_errmsg(db_));
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  // The byte count is read after the text conversion and used as the length, so embedded NUL bytes
  // are kept; a NULL column gives an empty string.
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  if (data == nullptr) return {};
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
  return integer(column);
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db_));
}

void Sql::exec(const char* sql) const {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message is copied before sqlite3_free releases it; without one, SQLite's generic text
    // for the code is used.
    std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError(rc, text);
  }
}

}  // namespace veltra::server::storage
