// The SQLite file: one connection, serialised by a mutex, with every call run as one transaction.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>

#include "core/outcome.hpp"
#include "storage/statement.hpp"
#include "text/case_fold.hpp"
#include "veltra/result.hpp"

namespace veltra::server::storage {

class Database {
 public:
  /** Opens (creating when absent) the file, turns on WAL and foreign keys, and migrates. */
  static Result<std::unique_ptr<Database>> open(const std::string& path);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /**
   * Runs `work(Sql&)` inside BEGIN IMMEDIATE … COMMIT. A Problem returned by the work rolls the
   * transaction back, so a change is either whole or absent.
   */
  template <typename Work>
  auto write(Work&& work) -> decltype(work(std::declval<Sql&>())) {
    return transact("BEGIN IMMEDIATE", std::forward<Work>(work));
  }

  /** Runs `work(Sql&)` inside a read transaction, so multi-query answers are consistent. */
  template <typename Work>
  auto read(Work&& work) -> decltype(work(std::declval<Sql&>())) {
    return transact("BEGIN", std::forward<Work>(work));
  }

  const CaseFolder& folder() const { return folder_; }

 private:
  Database(sqlite3* db);

  template <typename Work>
  auto transact(const char* begin, Work&& work) -> decltype(work(std::declval<Sql&>())) {
    std::lock_guard lock(mutex_);
    Sql sql(db_);
    try {
      sql.exec(begin);
      auto result = work(sql);
      sql.exec(result.ok() ? "COMMIT" : "ROLLBACK");
      return result;
    } catch (const SqliteError& error) {
      rollback_quietly();
      return to_problem(error);
    } catch (...) {
      // Left open, the transaction would hold the half-done change and make the next caller's
      // BEGIN fail.
      rollback_quietly();
      throw;
    }
  }

  void rollback_quietly();
  static Problem to_problem(const SqliteError& error);

  sqlite3* db_;
  std::mutex mutex_;
  CaseFolder folder_;
};

}  // namespace veltra::server::storage
