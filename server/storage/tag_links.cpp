/*
 * Holds the SQL for the task, goal and habit tag link tables and the operations shared by all
 * three: checking tag ids, replacing a record's links and reading links grouped by record. Callers
 * pass the table constant for their kind of record.
 */
#include "storage/tag_links.hpp"

#include <unordered_set>

namespace veltra::server::storage {

// Binding order in every table: clear takes the record id; insert takes record, tag and position;
// of_user takes the user; of_record takes the user, then the record.
const TagLinkTable kTaskTags = {
    "DELETE FROM task_tags WHERE task_id = ?",
    "INSERT INTO task_tags (task_id, tag_id, position) VALUES (?, ?, ?)",
    "SELECT l.task_id, t.id, t.name, t.color FROM task_tags l JOIN tags t ON t.id = l.tag_id "
    "WHERE t.user_id = ? ORDER BY l.task_id, l.position",
    "SELECT l.task_id, t.id, t.name, t.color FROM task_tags l JOIN tags t ON t.id = l.tag_id "
    "WHERE t.user_id = ? AND l.task_id = ? ORDER BY l.position",
};

const TagLinkTable kGoalTags = {
    "DELETE FROM goal_tags WHERE goal_id = ?",
    "INSERT INTO goal_tags (goal_id, tag_id, position) VALUES (?, ?, ?)",
    "SELECT l.goal_id, t.id, t.name, t.color FROM goal_tags l JOIN tags t ON t.id = l.tag_id "
    "WHERE t.user_id = ? ORDER BY l.goal_id, l.position",
    "SELECT l.goal_id, t.id, t.name, t.color FROM goal_tags l JOIN tags t ON t.id = l.tag_id "
    "WHERE t.user_id = ? AND l.goal_id = ? ORDER BY l.position",
};

const TagLinkTable kHabitTags = {
    "DELETE FROM habit_tags WHERE habit_id = ?",
    "INSERT INTO habit_tags (habit_id, tag_id, position) VALUES (?, ?, ?)",
    "SELECT l.habit_id, t.id, t.name, t.color FROM habit_tags l JOIN tags t ON t.id = l.tag_id "
    "WHERE t.user_id = ? ORDER BY l.habit_id, l.position",
    "SELECT l.habit_id, t.id, t.name, t.color FROM habit_tags l JOIN tags t ON t.id = l.tag_id "
    "WHERE t.user_id = ? AND l.habit_id = ? ORDER BY l.position",
};

Outcome<Nothing> check_tag_ids(const Sql& sql, const Id& user_id, const std::vector<Id>& tag_ids) {
  for (const auto& tag_id : tag_ids) {
    auto row = sql.query("SELECT 1 FROM tags WHERE id = ? AND user_id = ?", tag_id, user_id);
    // One query per id; the first unknown or foreign tag stops the check and is named in the
    // message. An empty list passes.
    if (!row.step()) {
      return problem(Fault::invalid, "tagIds names a tag that does not exist: " + tag_id + ".");
    }
  }
  return Nothing{};
}

void set_tags(const Sql& sql, const TagLinkTable& table, const Id& record_id,
              const std::vector<Id>& tag_ids) {
  // Old links are deleted first, so an empty list removes every tag.
  sql.query(table.clear, record_id).run();
  std::unordered_set<Id> seen;
  int position = 0;
  for (const auto& tag_id : tag_ids) {
    // Repeated ids are skipped and do not use up a position: a, b, a, c is stored as a at 0, b at
    // 1, c at 2.
    if (!seen.insert(tag_id).second) continue;
    sql.query(table.insert, record_id, tag_id, position++).run();
  }
}

std::unordered_map<Id, std::vector<Tag>> tags_by_record(const Sql& sql, const TagLinkTable& table,
                                                        const Id& user_id,
                                                        const OptionalText& record_id) {
  std::unordered_map<Id, std::vector<Tag>> tags;
  auto rows = record_id ? sql.query(table.of_record, user_id, *record_id)
                        : sql.query(table.of_user, user_id);
  while (rows.step()) {
    // Rows arrive in link position order, so each record's list keeps that order; untagged records
    // get no entry.
    tags[rows.text(0)].push_back(Tag{rows.text(1), rows.text(2), rows.text(3)});
  }
  return tags;
}

}  // namespace veltra::server::storage
