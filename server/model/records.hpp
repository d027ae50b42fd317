// The workspace records as stored and answered, and the typed inputs that change them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltra::server {

using Id = std::string;
using OptionalText = std::optional<std::string>;

struct Tag {
  Id id;
  std::string name;
  std::string color;
};

// What tasks and goals share: a titled piece of planning with a due date and a priority.
struct PlannedItem {
  Id id;
  std::string title;
  std::string description;
  OptionalText deadline;
  std::string priority;
  bool completed = false;
  std::optional<std::int64_t> completed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::vector<Tag> tags;
};

struct Task : PlannedItem {
  OptionalText goal_id;
  OptionalText goal_step_id;
};

struct GoalStep {
  Id id;
  int step = 0;
  std::string description;
  bool completed = false;
  OptionalText deadline;
  OptionalText linked_task_id;
  std::optional<std::int64_t> completed_at;
};

struct Goal : PlannedItem {
  std::vector<GoalStep> steps;
};

struct CheckIn {
  Id id;
  std::string period;
  std::int64_t count = 1;
};

struct Habit {
  Id id;
  std::string name;
  std::string frequency;
  std::int64_t times = 1;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::vector<Tag> tags;
  std::vector<CheckIn> check_ins;
};

struct SearchResult {
  std::vector<Task> tasks;
  std::vector<Goal> goals;
  std::vector<Habit> habits;
};

// Inputs. A member left empty (std::nullopt) was not sent: creates use the default, updates keep
// the stored value. An OptionalText inside an optional distinguishes "sent as null" from "not
// sent".

struct TagInput {
  std::string name;
  std::string color;
};

struct PlannedItemInput {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<OptionalText> deadline;
  std::optional<std::string> priority;
  std::optional<bool> completed;
  std::optional<std::int64_t> completed_at;
  std::optional<std::int64_t> created_at;
  std::optional<std::vector<Id>> tag_ids;
};

struct TaskInput : PlannedItemInput {
  std::optional<OptionalText> goal_id;
  std::optional<OptionalText> goal_step_id;
};

struct StepInput {
  OptionalText id;  // absent or empty: the server makes one
  std::string description;
  bool completed = false;
  OptionalText deadline;
  OptionalText linked_task_id;
  std::optional<std::int64_t> completed_at;
};

struct GoalInput : PlannedItemInput {
  std::optional<std::vector<StepInput>> steps;  // already in display order
};

struct StepChanges {
  std::optional<bool> completed;
  std::optional<OptionalText> linked_task_id;
  std::optional<std::string> description;
  std::optional<OptionalText> deadline;
};

struct CheckInInput {
  OptionalText id;
  std::string period;
  std::int64_t count = 1;
};

struct HabitInput {
  std::optional<std::string> name;
  std::optional<std::string> frequency;
  std::optional<std::int64_t> times;
  std::optional<std::int64_t> created_at;
  std::optional<std::vector<Id>> tag_ids;
  std::optional<std::vector<CheckInInput>> check_ins;
};

}  // namespace veltra::server
