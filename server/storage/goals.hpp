// The user's goals and their ordered steps.
#pragma once

#include <vector>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

Outcome<std::vector<Goal>> list_goals(Database& db, const Id& user_id);
/** `input.title` must be set; the steps, when sent, are stored in the order given. */
Outcome<Goal> create_goal(Database& db, const Id& user_id, const GoalInput& input,
                          std::int64_t now);
/** Sent members replace the stored ones; sent steps become exactly the goal's steps. */
Outcome<Goal> update_goal(Database& db, const Id& user_id, const Id& goal_id,
                          const GoalInput& input, std::int64_t now);
Outcome<Goal> toggle_goal(Database& db, const Id& user_id, const Id& goal_id, std::int64_t now);
/** Removes the goal and its steps; tasks tied to it stay, untied. */
Outcome<Nothing> delete_goal(Database& db, const Id& user_id, const Id& goal_id);

/** Changes only the sent members of one step; completing it stamps completedAt. */
Outcome<Goal> update_step(Database& db, const Id& user_id, const Id& goal_id, const Id& step_id,
                          const StepChanges& changes, std::int64_t now);
/** `step_ids` must name each of the goal's steps exactly once. */
Outcome<Goal> reorder_steps(Database& db, const Id& user_id, const Id& goal_id,
                            const std::vector<Id>& step_ids, std::int64_t now);
/** Makes a task from the step and links it to the step; answers the new task. */
Outcome<Task> convert_step(Database& db, const Id& user_id, const Id& goal_id, const Id& step_id,
                           std::int64_t now);

}  // namespace veltra::server::storage
