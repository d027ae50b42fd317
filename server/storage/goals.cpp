/*
 * Stores each user's goals, their ordered steps and the links between steps and tasks. Each public
 * function runs as one Database read or write, so a returned Problem or a thrown SqliteError
 * undoes every statement it made. Writers load the goal scoped to the user, which is also the
 * ownership check, then change rows and usually reload the goal to answer what was stored.
 * replace_steps swaps a whole step list, while the step functions change one step or the order in
 * place and bump updated_at through touch.
 */
#include "storage/goals.hpp"

#include <algorithm>
#include <unordered_set>

#include "auth/secure_random.hpp"
#include "storage/planned_item.hpp"
#include "storage/record_loaders.hpp"
#include "storage/tag_links.hpp"
#include "storage/tasks.hpp"

namespace veltra::server::storage {
namespace {

const char* kGoalNotFound = "Goal not found.";
const char* kStepNotFound = "Step not found.";

// Only the same user's tasks pass, so another user's task id fails as invalid under the given
// field name. No id means nothing to check.
Outcome<Nothing> check_task_link(const Sql& sql, const Id& user_id, const OptionalText& task_id,
                                 const std::string& field) {
  if (!task_id) return Nothing{};
  auto row = sql.query("SELECT 1 FROM tasks WHERE id = ? AND user_id = ?", *task_id, user_id);
  if (!row.step()) return problem(Fault::invalid, field + " does not name one of your tasks.");
  return Nothing{};
}

// Writes the goal's own columns only, not steps or tags. The WHERE has no user_id, so callers pass
// a goal already loaded for the user.
void write_row(const Sql& sql, const Goal& goal) {
  sql.query(
         "UPDATE goals SET title = ?, description = ?, deadline = ?, priority = ?, completed = ?, "
         "completed_at = ?, updated_at = ? WHERE id = ?",
         goal.title, goal.description, goal.deadline, goal.priority, goal.completed,
         goal.completed_at, goal.updated_at, goal.id)
      .run();
}

// Replaces the goal's steps with `steps` in list order. A step keeps its completion time when
// it stays completed, so re-saving a goal does not move history.
Outcome<Nothing> replace_steps(const Sql& sql, const Id& user_id, const Goal& before,
                               const std::vector<StepInput>& steps, std::int64_t now) {
  // Every link is checked before the DELETE, so a bad link at index 2 fails as
  // steps[2].linkedTaskId while the old steps are untouched.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    auto linked = check_task_link(sql, user_id, steps[i].linked_task_id,
                                  "steps[" + std::to_string(i) + "].linkedTaskId");
    if (!linked) return linked.failure();
  }
  sql.query("DELETE FROM goal_steps WHERE goal_id = ?", before.id).run();
  int position = 0;
  for (const auto& input : steps) {
    // A missing or empty id gets a fresh one. A kept id lets the step be matched to its old row
    // below.
    Id id = input.id && !input.id->empty() ? *input.id : new_id();
    std::optional<std::int64_t> completed_at;
    if (input.completed) {
      auto old = std::find_if(before.steps.begin(), before.steps.end(),
                              [&](const GoalStep& s) { return s.id == id; });
      // A sent time wins. Otherwise a step that was already completed keeps its old time, and
      // anything else takes now. E.g. a step completed at 500 and re-sent without a time keeps
      // 500, while a newly completed step at now = 900 gets 900.
      completed_at = input.completed_at                            ? input.completed_at
                     : old != before.steps.end() && old->completed ? old->completed_at
                                                                   : std::optional(now);
    }
    sql.query(
           "INSERT INTO goal_steps (goal_id, id, position, description, completed, completed_at, "
           "deadline, linked_task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           before.id, id, position++, input.description, input.completed, completed_at,
           input.deadline, input.linked_task_id)
        .run();
  }
  // Tasks made from steps that no longer exist stay tied to the goal only.
  sql.query(
         "UPDATE tasks SET goal_step_id = NULL WHERE goal_id = ?1 AND goal_step_id IS NOT NULL "
         "AND goal_step_id NOT IN (SELECT id FROM goal_steps WHERE goal_id = ?1)",
         before.id)
      .run();
  return Nothing{};
}

// Needed when only steps change, since the goal row itself is not rewritten then.
void touch(const Sql& sql, const Id& goal_id, std::int64_t now) {
  sql.query("UPDATE goals SET updated_at = ? WHERE id = ?", now, goal_id).run();
}

}  // namespace

Outcome<std::vector<Goal>> list_goals(Database& db, const Id& user_id) {
  return db.read([&](Sql& sql) -> Outcome<std::vector<Goal>> {
    return load_goals(sql, user_id, Selection::every());
  });
}

Outcome<Goal> create_goal(Database& db, const Id& user_id, const GoalInput& input,
                          std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Goal> {
    Goal goal;
    goal.id = new_id();
    goal.priority = "none";
    goal.created_at = input.created_at.value_or(now);
    apply_planned_item(input, goal, now);
    if (input.tag_ids) {
      // Tags are checked before any row is written.
      if (auto ok = check_tag_ids(sql, user_id, *input.tag_ids); !ok) return ok.failure();
    }
    sql.query(
           "INSERT INTO goals (id, user_id, title, description, deadline, priority, completed, "
           "completed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           goal.id, user_id, goal.title, goal.description, goal.deadline, goal.priority,
           goal.completed, goal.completed_at, goal.created_at, goal.updated_at)
        .run();
    // Tag and step rows refer to the goal through foreign keys, so they follow its INSERT.
    if (input.tag_ids) set_tags(sql, kGoalTags, goal.id, *input.tag_ids);
    if (input.steps) {
      // The new goal has no old steps, so each completed step takes its sent time or now.
      if (auto ok = replace_steps(sql, user_id, goal, *input.steps, now); !ok) return ok.failure();
    }
    return *load_goal(sql, user_id, goal.id);
  });
}

Outcome<Goal> update_goal(Database& db, const Id& user_id, const Id& goal_id,
                          const GoalInput& input, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Goal> {
    // An unknown goal and another user's goal both answer not found.
    auto goal = load_goal(sql, user_id, goal_id);
    if (!goal) return problem(Fault::not_found, kGoalNotFound);
    apply_planned_item(input, *goal, now);
    if (input.tag_ids) {
      if (auto ok = check_tag_ids(sql, user_id, *input.tag_ids); !ok) return ok.failure();
    }
    // If replace_steps then fails, its Problem rolls this UPDATE back too.
    write_row(sql, *goal);
    if (input.tag_ids) set_tags(sql, kGoalTags, goal->id, *input.tag_ids);
    if (input.steps) {
      if (auto ok = replace_steps(sql, user_id, *goal, *input.steps, now); !ok) {
        return ok.failure();
      }
    }
    return *load_goal(sql, user_id, goal_id);
  });
}

Outcome<Goal> toggle_goal(Database& db, const Id& user_id, const Id& goal_id, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Goal> {
    auto goal = load_goal(sql, user_id, goal_id);
    if (!goal) return problem(Fault::not_found, kGoalNotFound);
    GoalInput flip;
    // Only completed is set on flip, so the toggle uses the same apply_planned_item merge as an
    // update.
    flip.completed = !goal->completed;
    apply_planned_item(flip, *goal, now);
    write_row(sql, *goal);
    return *goal;
  });
}

Outcome<Nothing> delete_goal(Database& db, const Id& user_id, const Id& goal_id) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    // Tasks are untied first. The foreign key would null goal_id, but goal_step_id has no foreign
    // key and would keep naming a deleted step.
    sql.query(
           "UPDATE tasks SET goal_id = NULL, goal_step_id = NULL WHERE goal_id = ? AND user_id = ?",
           goal_id, user_id)
        .run();
    sql.query("DELETE FROM goals WHERE id = ? AND user_id = ?", goal_id, user_id).run();
    // No deleted row means no such goal for this user. The Problem rolls back the untie as well.
    if (sql.changes() == 0) return problem(Fault::not_found, kGoalNotFound);
    return Nothing{};
  });
}

Outcome<Goal> update_step(Database& db, const Id& user_id, const Id& goal_id, const Id& step_id,
                          const StepChanges& changes, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Goal> {
    auto goal = load_goal(sql, user_id, goal_id);
    if (!goal) return problem(Fault::not_found, kGoalNotFound);
    auto step = std::find_if(goal->steps.begin(), goal->steps.end(),
                             [&](const GoalStep& s) { return s.id == step_id; });
    if (step == goal->steps.end()) return problem(Fault::not_found, kStepNotFound);
    // The time changes only when the state flips. Completing stamps now, uncompleting clears it,
    // and re-sending the current state keeps the old stamp.
    if (changes.completed && *changes.completed != step->completed) {
      step->completed = *changes.completed;
      step->completed_at = step->completed ? std::optional(now) : std::nullopt;
    }
    if (changes.linked_task_id) {
      // The member may be sent holding no id. That passes the check and unlinks the step.
      auto ok = check_task_link(sql, user_id, *changes.linked_task_id, "linkedTaskId");
      if (!ok) return ok.failure();
      step->linked_task_id = *changes.linked_task_id;
    }
    if (changes.description) step->description = *changes.description;
    if (changes.deadline) step->deadline = *changes.deadline;
    // Every column is rewritten from the merged step, so unsent members keep their loaded values.
    sql.query(
           "UPDATE goal_steps SET completed = ?, completed_at = ?, linked_task_id = ?, "
           "description = ?, deadline = ? WHERE goal_id = ? AND id = ?",
           step->completed, step->completed_at, step->linked_task_id, step->description,
           step->deadline, goal_id, step_id)
        .run();
    touch(sql, goal_id, now);
    return *load_goal(sql, user_id, goal_id);
  });
}

Outcome<Goal> reorder_steps(Database& db, const Id& user_id, const Id& goal_id,
                            const std::vector<Id>& step_ids, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Goal> {
    auto goal = load_goal(sql, user_id, goal_id);
    if (!goal) return problem(Fault::not_found, kGoalNotFound);
    // Sizes and sets are compared together to catch missing, unknown and repeated ids. For steps
    // {a, b}, [a, b, a] has the right set but size 3, and [a, c] has the right size but the wrong
    // set.
    std::unordered_set<Id> current;
    for (const auto& step : goal->steps) current.insert(step.id);
    std::unordered_set<Id> sent(step_ids.begin(), step_ids.end());
    if (step_ids.size() != current.size() || sent != current) {
      return problem(Fault::invalid, "stepIds must list each of the goal's steps exactly once.");
    }
    for (std::size_t i = 0; i < step_ids.size(); ++i) {
      sql.query("UPDATE goal_steps SET position = ? WHERE goal_id = ? AND id = ?",
                static_cast<std::int64_t>(i), goal_id, step_ids[i])
          .run();
    }
    touch(sql, goal_id, now);
    return *load_goal(sql, user_id, goal_id);
  });
}

Outcome<Task> convert_step(Database& db, const Id& user_id, const Id& goal_id, const Id& step_id,
                           std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Task> {
    auto goal = load_goal(sql, user_id, goal_id);
    if (!goal) return problem(Fault::not_found, kGoalNotFound);
    auto step = std::find_if(goal->steps.begin(), goal->steps.end(),
                             [&](const GoalStep& s) { return s.id == step_id; });
    if (step == goal->steps.end()) return problem(Fault::not_found, kStepNotFound);
    // A step converts once; a linked step keeps its task.
    if (step->linked_task_id) {
      return problem(Fault::conflict, "This step already has a linked task.");
    }
    Task task;
    task.id = new_id();
    // An empty description falls back to "Step " and the step's step value.
    task.title =
        step->description.empty() ? "Step " + std::to_string(step->step) : step->description;
    task.deadline = step->deadline;
    task.priority = "none";
    task.completed = step->completed;
    task.completed_at = step->completed_at;
    task.created_at = now;
    task.updated_at = now;
    task.goal_id = goal_id;
    task.goal_step_id = step_id;
    // The task row must exist first, since goal_steps.linked_task_id is a foreign key to tasks.
    insert_task(sql, user_id, task);
    sql.query("UPDATE goal_steps SET linked_task_id = ? WHERE goal_id = ? AND id = ?", task.id,
              goal_id, step_id)
        .run();
    touch(sql, goal_id, now);
    return task;
  });
}

}  // namespace veltra::server::storage
