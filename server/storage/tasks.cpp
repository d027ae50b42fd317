/*
 * Implements the task operations, each inside one database read or write: load through the shared
 * loaders, merge the input, check goal and tag references, write the row and links, then reload.
 * Goal links are checked after merging, so old and new values are judged together. insert_task is
 * exported for callers already inside a transaction.
 */
#include "storage/tasks.hpp"

#include "auth/secure_random.hpp"
#include "storage/planned_item.hpp"
#include "storage/record_loaders.hpp"
#include "storage/tag_links.hpp"

namespace veltra::server::storage {
namespace {

const char* kTaskNotFound = "Task not found.";

// A task may point at one of the user's goals and at one of that goal's steps. The step link
// is kept only while it still names a step of that goal, so an undo after the step was
// removed restores the task rather than failing.
Outcome<Nothing> resolve_goal_link(const Sql& sql, const Id& user_id, Task& task) {
  // With no goal there can be no step, so a lone step id is dropped.
  if (!task.goal_id) {
    task.goal_step_id.reset();
    return Nothing{};
  }
  auto goal = sql.query("SELECT 1 FROM goals WHERE id = ? AND user_id = ?", *task.goal_id, user_id);
  // A goal that belongs to another user counts as missing.
  if (!goal.step()) return problem(Fault::invalid, "goalId does not name one of your goals.");
  if (task.goal_step_id) {
    auto step = sql.query("SELECT 1 FROM goal_steps WHERE goal_id = ? AND id = ?", *task.goal_id,
                          *task.goal_step_id);
    if (!step.step()) task.goal_step_id.reset();
  }
  return Nothing{};
}

// Goal members are copied only when sent; everything else follows apply_planned_item.
void apply(const TaskInput& input, Task& task, std::int64_t now) {
  apply_planned_item(input, task, now);
  if (input.goal_id) task.goal_id = *input.goal_id;
  if (input.goal_step_id) task.goal_step_id = *input.goal_step_id;
}

void write_row(const Sql& sql, const Task& task) {
  // Writes every mutable column; id and created_at stay as inserted, and tags are written
  // separately.
  sql.query(
         "UPDATE tasks SET title = ?, description = ?, deadline = ?, priority = ?, completed = ?, "
         "completed_at = ?, updated_at = ?, goal_id = ?, goal_step_id = ? WHERE id = ?",
         task.title, task.description, task.deadline, task.priority, task.completed,
         task.completed_at, task.updated_at, task.goal_id, task.goal_step_id, task.id)
      .run();
}

}  // namespace

void insert_task(const Sql& sql, const Id& user_id, const Task& task) {
  sql.query(
         "INSERT INTO tasks (id, user_id, title, description, deadline, priority, completed, "
         "completed_at, created_at, updated_at, goal_id, goal_step_id) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         task.id, user_id, task.title, task.description, task.deadline, task.priority,
         task.completed, task.completed_at, task.created_at, task.updated_at, task.goal_id,
         task.goal_step_id)
      .run();
}

Outcome<std::vector<Task>> list_tasks(Database& db, const Id& user_id) {
  return db.read([&](Sql& sql) -> Outcome<std::vector<Task>> {
    return load_tasks(sql, user_id, Selection::every());
  });
}

Outcome<Task> create_task(Database& db, const Id& user_id, const TaskInput& input,
                          std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Task> {
    Task task;
    task.id = new_id();
    // New tasks default to priority "none"; created_at comes from the input when sent, otherwise
    // now.
    task.priority = "none";
    task.created_at = input.created_at.value_or(now);
    apply(input, task, now);
    // All checks run before the insert, so a failed reference leaves nothing written by this call.
    if (auto linked = resolve_goal_link(sql, user_id, task); !linked) return linked.failure();
    if (input.tag_ids) {
      if (auto ok = check_tag_ids(sql, user_id, *input.tag_ids); !ok) return ok.failure();
    }
    insert_task(sql, user_id, task);
    if (input.tag_ids) set_tags(sql, kTaskTags, task.id, *input.tag_ids);
    // Reloading returns tags in stored order with repeats removed; the task was just inserted, so
    // the load finds it.
    return *load_task(sql, user_id, task.id);
  });
}

Outcome<Task> update_task(Database& db, const Id& user_id, const Id& task_id,
                          const TaskInput& input, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Task> {
    auto task = load_task(sql, user_id, task_id);
    if (!task) return problem(Fault::not_found, kTaskNotFound);
    apply(input, *task, now);
    if (auto linked = resolve_goal_link(sql, user_id, *task); !linked) return linked.failure();
    if (input.tag_ids) {
      if (auto ok = check_tag_ids(sql, user_id, *input.tag_ids); !ok) return ok.failure();
    }
    write_row(sql, *task);
    // Tags are replaced only when tagIds is sent; without it the existing links stay.
    if (input.tag_ids) set_tags(sql, kTaskTags, task->id, *input.tag_ids);
    return *load_task(sql, user_id, task_id);
  });
}

Outcome<Task> toggle_task(Database& db, const Id& user_id, const Id& task_id, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Task> {
    auto task = load_task(sql, user_id, task_id);
    if (!task) return problem(Fault::not_found, kTaskNotFound);
    // Only completed is set, so apply changes just completion, completed_at and updated_at; goal
    // links are not re-checked.
    TaskInput flip;
    flip.completed = !task->completed;
    apply(flip, *task, now);
    write_row(sql, *task);
    // The task already holds its tags from the load, so no reload is needed.
    return *task;
  });
}

Outcome<Nothing> delete_task(Database& db, const Id& user_id, const Id& task_id) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    sql.query("DELETE FROM tasks WHERE id = ? AND user_id = ?", task_id, user_id).run();
    // The user_id filter makes another user's task report not found.
    if (sql.changes() == 0) return problem(Fault::not_found, kTaskNotFound);
    return Nothing{};
  });
}

}  // namespace veltra::server::storage
