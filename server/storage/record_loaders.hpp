// Reading whole tasks, goals and habits (with tags, steps and check-ins) inside a transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "storage/statement.hpp"

namespace veltra::server::storage {

/** Which of the user's records to read. */
struct Selection {
  enum class Kind { all, one, matching } kind = Kind::all;
  std::string argument;  // the record id, or the folded search text

  static Selection every() { return {}; }
  static Selection by_id(const Id& id) { return {Kind::one, id}; }
  static Selection matching(const std::string& folded_text) {
    return {Kind::matching, folded_text};
  }
};

/** Search answers stop at this many records of each kind. */
constexpr int kSearchLimit = 50;

std::vector<Task> load_tasks(const Sql& sql, const Id& user_id, const Selection& selection);
std::vector<Goal> load_goals(const Sql& sql, const Id& user_id, const Selection& selection);
std::vector<Habit> load_habits(const Sql& sql, const Id& user_id, const Selection& selection);

std::optional<Task> load_task(const Sql& sql, const Id& user_id, const Id& task_id);
std::optional<Goal> load_goal(const Sql& sql, const Id& user_id, const Id& goal_id);
std::optional<Habit> load_habit(const Sql& sql, const Id& user_id, const Id& habit_id);

}  // namespace veltra::server::storage
