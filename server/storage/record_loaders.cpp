/*
 * Loads a user's tasks, goals and habits: all of them, one by id, or those matching folded search
 * text. Each loader builds its SELECT through where(), gathers tags for the same selection into a
 * map keyed by record id, then reads the rows. Goals and habits then run a second query for their
 * steps or check-ins and attach each row through an id-to-position index. The single-record
 * loaders at the end wrap the list loaders with a by-id selection.
 */
#include "storage/record_loaders.hpp"

#include <unordered_map>

#include "storage/tag_links.hpp"

namespace veltra::server::storage {
namespace {

// The WHERE tails below are constant text; the search text only ever travels as a parameter.
constexpr const char* kTaskSelect =
    "SELECT id, title, description, deadline, priority, completed, completed_at, created_at, "
    "updated_at, goal_id, goal_step_id FROM tasks WHERE user_id = ?1 ";
constexpr const char* kGoalSelect =
    "SELECT id, title, description, deadline, priority, completed, completed_at, created_at, "
    "updated_at FROM goals g WHERE user_id = ?1 ";
constexpr const char* kHabitSelect =
    "SELECT id, name, frequency, times, created_at, updated_at FROM habits WHERE user_id = ?1 ";
// The rowid tiebreak gives records with equal created_at a fixed order.
constexpr const char* kOrder = "ORDER BY created_at, rowid";

// Appends the tail for the selection kind: all gets only the ordering; one adds an id match on ?2;
// matching adds the caller's match clause, then the ordering and a LIMIT of kSearchLimit, so a
// search returns at most 50 rows of each kind.
std::string where(const char* select, const Selection& selection, const char* match) {
  switch (selection.kind) {
    case Selection::Kind::all:
      return std::string(select) + kOrder;
    case Selection::Kind::one:
      return std::string(select) + "AND id = ?2";
    case Selection::Kind::matching:
      return std::string(select) + match + kOrder + " LIMIT " + std::to_string(kSearchLimit);
  }
  // Reached only for a Kind value outside the three cases, which falls back to the all form.
  return std::string(select) + kOrder;
}

Statement select(const Sql& sql, const std::string& text, const Id& user_id,
                 const Selection& selection) {
  // The argument fills ?2 for both one and matching, as the id or the folded text.
  if (selection.kind == Selection::Kind::all) return sql.query(text, user_id);
  return sql.query(text, user_id, selection.argument);
}

// Tags are narrowed to one record only for by-id loads; a search reads all the user's tag links
// and picks from them by id.
OptionalText one_record(const Selection& selection) {
  if (selection.kind == Selection::Kind::one) return selection.argument;
  return std::nullopt;
}

// Tasks and goals are selected with their shared members first, in this order.
void read_planned_item(const Statement& rows, PlannedItem& item) {
  item.id = rows.text(0);
  item.title = rows.text(1);
  item.description = rows.text(2);
  item.deadline = rows.optional_text(3);
  item.priority = rows.text(4);
  item.completed = rows.boolean(5);
  item.completed_at = rows.optional_integer(6);
  item.created_at = rows.integer(7);
  item.updated_at = rows.integer(8);
}

}  // namespace

std::vector<Task> load_tasks(const Sql& sql, const Id& user_id, const Selection& selection) {
  // The folded search text is looked for as a substring of fold() applied to each column; instr
  // gives 0 when it is absent.
  auto text = where(kTaskSelect, selection,
                    "AND (instr(fold(title), ?2) > 0 OR instr(fold(description), ?2) > 0) ");
  auto tags = tags_by_record(sql, kTaskTags, user_id, one_record(selection));
  std::vector<Task> tasks;
  auto rows = select(sql, text, user_id, selection);
  while (rows.step()) {
    Task task;
    read_planned_item(rows, task);
    task.goal_id = rows.optional_text(9);
    task.goal_step_id = rows.optional_text(10);
    // Records without tags have no map entry and keep their default tag list.
    if (auto found = tags.find(task.id); found != tags.end()) task.tags = std::move(found->second);
    tasks.push_back(std::move(task));
  }
  return tasks;
}

std::vector<Goal> load_goals(const Sql& sql, const Id& user_id, const Selection& selection) {
  // Goals also match when any of their steps' descriptions contains the text.
  auto text = where(kGoalSelect, selection,
                    "AND (instr(fold(title), ?2) > 0 OR instr(fold(description), ?2) > 0 OR "
                    "EXISTS (SELECT 1 FROM goal_steps s WHERE s.goal_id = g.id AND "
                    "instr(fold(s.description), ?2) > 0)) ");
  auto tags = tags_by_record(sql, kGoalTags, user_id, one_record(selection));
  std::vector<Goal> goals;
  // Maps each goal id to its position in goals, so step rows can be attached without searching.
  std::unordered_map<Id, std::size_t> index;
  auto rows = select(sql, text, user_id, selection);
  while (rows.step()) {
    Goal goal;
    read_planned_item(rows, goal);
    if (auto found = tags.find(goal.id); found != tags.end()) goal.tags = std::move(found->second);
    index[goal.id] = goals.size();
    goals.push_back(std::move(goal));
  }
  // With no goals the step query is skipped.
  if (goals.empty()) return goals;

  constexpr const char* kSteps =
      "SELECT s.goal_id, s.id, s.description, s.completed, s.completed_at, s.deadline, "
      "s.linked_task_id FROM goal_steps s JOIN goals g ON g.id = s.goal_id WHERE g.user_id = ?1 ";
  // A by-id load reads only that goal's steps; otherwise every step of the user's goals is read,
  // ordered by goal then position, and rows for goals outside this result, such as those beyond a
  // search's matches or limit, are skipped below.
  auto steps = selection.kind == Selection::Kind::one
                   ? sql.query(std::string(kSteps) + "AND g.id = ?2 ORDER BY s.position", user_id,
                               selection.argument)
                   : sql.query(std::string(kSteps) + "ORDER BY s.goal_id, s.position", user_id);
  while (steps.step()) {
    auto found = index.find(steps.text(0));
    if (found == index.end()) continue;
    auto& list = goals[found->second].steps;
    GoalStep step;
    step.id = steps.text(1);
    // Step numbers are 1-based and follow position order within the goal, not the stored position
    // values: positions 0, 4 and 9 become steps 1, 2 and 3.
    step.step = static_cast<int>(list.size()) + 1;
    step.description = steps.text(2);
    step.completed = steps.boolean(3);
    step.completed_at = steps.optional_integer(4);
    step.deadline = steps.optional_text(5);
    step.linked_task_id = steps.optional_text(6);
    list.push_back(std::move(step));
  }
  return goals;
}

std::vector<Habit> load_habits(const Sql& sql, const Id& user_id, const Selection& selection) {
  auto text = where(kHabitSelect, selection, "AND instr(fold(name), ?2) > 0 ");
  auto tags = tags_by_record(sql, kHabitTags, user_id, one_record(selection));
  std::vector<Habit> habits;
  std::unordered_map<Id, std::size_t> index;
  auto rows = select(sql, text, user_id, selection);
  while (rows.step()) {
    Habit habit;
    habit.id = rows.text(0);
    habit.name = rows.text(1);
    habit.frequency = rows.text(2);
    habit.times = rows.integer(3);
    habit.created_at = rows.integer(4);
    habit.updated_at = rows.integer(5);
    if (auto found = tags.find(habit.id); found != tags.end()) {
      habit.tags = std::move(found->second);
    }
    index[habit.id] = habits.size();
    habits.push_back(std::move(habit));
  }
  if (habits.empty()) return habits;

  constexpr const char* kCheckIns =
      "SELECT c.habit_id, c.id, c.period, c.count FROM check_ins c "
      "JOIN habits h ON h.id = c.habit_id WHERE h.user_id = ?1 ";
  // Same pattern as goal steps, with each habit's check-ins ordered by period.
  auto check_ins =
      selection.kind == Selection::Kind::one
          ? sql.query(std::string(kCheckIns) + "AND h.id = ?2 ORDER BY c.period", user_id,
                      selection.argument)
          : sql.query(std::string(kCheckIns) + "ORDER BY c.habit_id, c.period", user_id);
  while (check_ins.step()) {
    auto found = index.find(check_ins.text(0));
    // Check-ins of habits not in this result are dropped.
    if (found == index.end()) continue;
    habits[found->second].check_ins.push_back(
        CheckIn{check_ins.text(1), check_ins.text(2), check_ins.integer(3)});
  }
  return habits;
}

std::optional<Task> load_task(const Sql& sql, const Id& user_id, const Id& task_id) {
  // An id that is unknown or belongs to another user yields no rows and so nullopt.
  auto tasks = load_tasks(sql, user_id, Selection::by_id(task_id));
  if (tasks.empty()) return std::nullopt;
  return std::move(tasks.front());
}

std::optional<Goal> load_goal(const Sql& sql, const Id& user_id, const Id& goal_id) {
  auto goals = load_goals(sql, user_id, Selection::by_id(goal_id));
  if (goals.empty()) return std::nullopt;
  return std::move(goals.front());
}

std::optional<Habit> load_habit(const Sql& sql, const Id& user_id, const Id& habit_id) {
  auto habits = load_habits(sql, user_id, Selection::by_id(habit_id));
  if (habits.empty()) return std::nullopt;
  return std::move(habits.front());
}

}  // namespace veltra::server::storage
