// The user's tags.
#pragma once

#include <vector>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

Outcome<std::vector<Tag>> list_tags(Database& db, const Id& user_id);
Outcome<Tag> create_tag(Database& db, const Id& user_id, const TagInput& input, std::int64_t now);
/** Removes the tag and, through the link tables, takes it off every record. */
Outcome<Nothing> delete_tag(Database& db, const Id& user_id, const Id& tag_id);

}  // namespace veltra::server::storage
