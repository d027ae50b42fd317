// The user's habits and their check-ins.
#pragma once

#include <vector>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

Outcome<std::vector<Habit>> list_habits(Database& db, const Id& user_id);
/** name, frequency and times must be set; check-ins, when sent, are stored as given. */
Outcome<Habit> create_habit(Database& db, const Id& user_id, const HabitInput& input,
                            std::int64_t now);
/** Sent members replace the stored ones; sent check-ins become exactly the habit's check-ins. */
Outcome<Habit> update_habit(Database& db, const Id& user_id, const Id& habit_id,
                            const HabitInput& input, std::int64_t now);
Outcome<Nothing> delete_habit(Database& db, const Id& user_id, const Id& habit_id);

/** Creates the check-in of that period, or sets the count of the one already there. */
Outcome<CheckIn> check_in(Database& db, const Id& user_id, const Id& habit_id,
                          const std::string& period, std::int64_t count);
/** `key` is a check-in id, or the habit id, "-" and the period. */
Outcome<Nothing> delete_check_in(Database& db, const Id& user_id, const Id& habit_id,
                                 const std::string& key);

}  // namespace veltra::server::storage
