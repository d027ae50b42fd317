// Finding the user's records by a piece of text, ignoring letter case.
#pragma once

#include <string>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

/** Tasks by title or description, goals by title, description or a step, habits by name. */
Outcome<SearchResult> search(Database& db, const Id& user_id, const std::string& text);

}  // namespace veltra::server::storage
