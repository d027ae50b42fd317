// The tags attached to tasks, goals and habits: checking, writing and reading the link tables.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/statement.hpp"

namespace veltra::server::storage {

/** The statements of one link table; one constant per kind of record. */
struct TagLinkTable {
  const char* clear;
  const char* insert;
  const char* of_user;
  const char* of_record;
};

extern const TagLinkTable kTaskTags;
extern const TagLinkTable kGoalTags;
extern const TagLinkTable kHabitTags;

/** Fails unless every id names one of the user's tags. */
Outcome<Nothing> check_tag_ids(const Sql& sql, const Id& user_id, const std::vector<Id>& tag_ids);

/** Makes the record's tags exactly the given ids, in their order (repeats dropped). */
void set_tags(const Sql& sql, const TagLinkTable& table, const Id& record_id,
              const std::vector<Id>& tag_ids);

/**
 * Tagged records of the user with their tags in link order: all of them, or only `record_id`
 * when one is given.
 */
std::unordered_map<Id, std::vector<Tag>> tags_by_record(const Sql& sql, const TagLinkTable& table,
                                                        const Id& user_id,
                                                        const OptionalText& record_id = {});

}  // namespace veltra::server::storage
