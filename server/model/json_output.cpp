/*
 * Turns stored records into the JSON objects the client reads, through `to_json` overloads that
 * nlohmann's json finds whenever a record, or a vector of records, is assigned to a json value.
 * Tasks and goals start from the shared `planned_item_json` and then add their own keys. Nested
 * vectors such as tags, steps and check-ins go through these same overloads. Optional text is
 * written as JSON null, while optional timestamps are left out entirely.
 */
#include "model/json_output.hpp"

namespace veltra::server {
namespace {

using nlohmann::json;

// An empty optional becomes JSON null, so the key is always present and the client can test it for
// null.
json nullable(const OptionalText& text) { return text ? json(*text) : json(nullptr); }

// Absent rather than null: the client does arithmetic on timestamps.
void put_time(json& out, const char* key, const std::optional<std::int64_t>& ms) {
  // When `ms` is empty nothing is written, so the key is missing rather than null.
  if (ms) out[key] = *ms;
}

}  // namespace

void to_json(json& out, const Tag& tag) {
  out = json{{"id", tag.id}, {"name", tag.name}, {"color", tag.color}};
}

namespace {

// The members tasks and goals share.
json planned_item_json(const PlannedItem& item) {
  json out{{"id", item.id},
           {"title", item.title},
           {"description", item.description},
           {"deadline", nullable(item.deadline)},
           {"priority", item.priority},
           {"completed", item.completed},
           {"createdAt", item.created_at},
           {"updatedAt", item.updated_at},
           {"tags", item.tags}};
  // Added after the object is built because `completedAt` may have to be left out.
  put_time(out, "completedAt", item.completed_at);
  return out;
}

}  // namespace

void to_json(json& out, const Task& task) {
  // Replaces `out` wholesale with the shared members, then adds the two goal links, which may be
  // null.
  out = planned_item_json(task);
  out["goalId"] = nullable(task.goal_id);
  out["goalStepId"] = nullable(task.goal_step_id);
}

void to_json(json& out, const GoalStep& step) {
  out = json{{"id", step.id},
             {"step", step.step},
             {"description", step.description},
             {"completed", step.completed},
             {"deadline", nullable(step.deadline)},
             {"linkedTaskId", nullable(step.linked_task_id)}};
  put_time(out, "completedAt", step.completed_at);
}

void to_json(json& out, const Goal& goal) {
  out = planned_item_json(goal);
  // Each step is written by the `GoalStep` overload above, in the order the vector holds them.
  out["steps"] = goal.steps;
}

void to_json(json& out, const CheckIn& check_in) {
  out = json{{"id", check_in.id}, {"period", check_in.period}, {"count", check_in.count}};
}

void to_json(json& out, const Habit& habit) {
  out = json{{"id", habit.id},
             {"name", habit.name},
             {"frequency", habit.frequency},
             {"times", habit.times},
             {"createdAt", habit.created_at},
             {"updatedAt", habit.updated_at},
             {"tags", habit.tags},
             {"checkIns", habit.check_ins}};
}

void to_json(json& out, const SearchResult& result) {
  // Each list is written element by element through the `Task`, `Goal` and `Habit` overloads.
  out = json{{"tasks", result.tasks}, {"goals", result.goals}, {"habits", result.habits}};
}

// A plain function rather than a `to_json` overload, so a `User` is only written where this is
// called. `avatarUrl` is always a string and may be empty.
json user_json(const storage::User& user) {
  return json{
      {"id", user.id}, {"name", user.name}, {"email", user.email}, {"avatarUrl", user.avatar_url}};
}

}  // namespace veltra::server
