// The first outcome of each idempotent request, kept per user and key for a day.
#pragma once

#include <optional>
#include <string>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

constexpr std::int64_t kIdempotencyWindowMs = 24LL * 60 * 60 * 1000;

struct KeptOutcome {
  std::string method;
  std::string path;
  int status = 0;
  std::string body;
};

/** The kept outcome of `key`, unless none was kept or it is older than the window. */
Outcome<std::optional<KeptOutcome>> find_kept_outcome(Database& db, const Id& user_id,
                                                      const std::string& key, std::int64_t now);
Outcome<Nothing> keep_outcome(Database& db, const Id& user_id, const std::string& key,
                              const KeptOutcome& outcome, std::int64_t now);

}  // namespace veltra::server::storage
