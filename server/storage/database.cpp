/*
 * Opens the SQLite file behind Database and readies its one connection: folder, open, connection
 * settings, the fold SQL function, then schema migration. A failure at any stage becomes a failed
 * Result naming the path. The partly built Database is then dropped, which closes the connection.
 * rollback_quietly and to_problem serve the header's transaction wrapper.
 */
#include "storage/database.hpp"

#include <filesystem>

#include "storage/migrations.hpp"

namespace veltra::server::storage {
namespace {

// SQL function fold(text): the search key of a text, registered on the connection.
void fold_function(sqlite3_context* context, int, sqlite3_value** values) {
  // fold(NULL) answers NULL without calling the folder.
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  auto* folder = static_cast<const CaseFolder*>(sqlite3_user_data(context));
  // Reading the text before its byte count makes the count measure the UTF-8 form.
  auto* data = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  std::string folded = folder->fold(std::string_view(data, sqlite3_value_bytes(values[0])));
  // SQLITE_TRANSIENT makes SQLite copy the bytes, because folded is destroyed on return.
  sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

Result<std::unique_ptr<Database>> Database::open(const std::string& path) {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) return fail("Cannot create the folder " + parent.string() + ": " + ec.message());

  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // Open can fail with or without a handle. A handle carries the detailed message and must still
    // be closed.
    std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close_v2(raw);
    return fail("Cannot open the database " + path + ": " + message);
  }
  std::unique_ptr<Database> db(new Database(raw));
  try {
    Sql sql(raw);
    // Waits up to 5000 ms for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    sql.exec("PRAGMA journal_mode = WAL");
    sql.exec("PRAGMA synchronous = NORMAL");
    sql.exec("PRAGMA foreign_keys = ON");
    // The Database's own folder_ is the user data. The destructor closes the connection before
    // folder_ is destroyed.
    rc = sqlite3_create_function_v2(raw, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    const_cast<CaseFolder*>(&db->folder_), fold_function, nullptr,
                                    nullptr, nullptr);
    if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(raw));
    migrate(sql);
  } catch (const SqliteError& error) {
    return fail("Cannot prepare the database " + path + ": " + error.what());
  }
  return db;
}

Database::Database(sqlite3* db) : db_(db) {}

Database::~Database() { sqlite3_close_v2(db_); }

void Database::rollback_quietly() {
  // Rolls back only while a transaction is open. Its result is ignored because another error is
  // already being handled.
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Problem Database::to_problem(const SqliteError& error) {
  // Input is validated before it reaches SQL, so a constraint failure means the request
  // collided with stored data (for instance a record id used twice).
  if ((error.code() & 0xFF) == SQLITE_CONSTRAINT) {
    return problem(Fault::conflict, "The change conflicts with data already stored.");
  }
  return problem(Fault::unavailable, "The server could not reach its database; try again.");
}

}  // namespace veltra::server::storage
