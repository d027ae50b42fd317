// RAII around sqlite3_stmt: a statement is prepared with its arguments bound and is always
// finalised, whichever way the caller leaves.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace veltra::server::storage {

/** Thrown inside the storage layer only; Database turns it into a Problem. */
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

class Statement {
 public:
  template <typename... Args>
  Statement(sqlite3* db, std::string_view sql, const Args&... args) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    stmt_.reset(raw);
    if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db));
    int index = 1;
    (bind(index++, args), ...);
  }

  /** Advances to the next row; false once the statement is done. */
  bool step();
  /** Runs a statement that returns no rows. */
  void run();

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;
  bool boolean(int column) const { return integer(column) != 0; }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };

  template <typename V>
  void bind(int index, const V& value) {
    if constexpr (std::is_same_v<V, std::nullptr_t>) {
      check(sqlite3_bind_null(stmt_.get(), index));
    } else if constexpr (IsOptional<V>::value) {
      if (value) {
        bind(index, *value);
      } else {
        check(sqlite3_bind_null(stmt_.get(), index));
      }
    } else if constexpr (std::is_integral_v<V>) {
      check(sqlite3_bind_int64(stmt_.get(), index, static_cast<sqlite3_int64>(value)));
    } else {
      std::string_view text(value);
      check(sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT));
    }
  }

  void check(int rc) const;

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

/** The open connection as seen by code running inside one transaction. */
class Sql {
 public:
  explicit Sql(sqlite3* db) : db_(db) {}

  template <typename... Args>
  Statement query(std::string_view sql, const Args&... args) const {
    return Statement(db_, sql, args...);
  }
  /** Runs a statement (or several, for migrations) that binds nothing. */
  void exec(const char* sql) const;
  /** Rows changed by the last INSERT, UPDATE or DELETE. */
  int changes() const { return sqlite3_changes(db_); }

 private:
  sqlite3* db_;
};

}  // namespace veltra::server::storage
