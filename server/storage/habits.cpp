/*
 * Stores each user's habits and their check-ins, at most one check-in per habit and period. Each
 * public function runs as one Database read or write, so a Problem or SqliteError undoes all its
 * statements. Writers check ownership by user first, by loading the habit or through owns_habit,
 * because check-in rows carry only a habit id.
 */
#include "storage/habits.hpp"

#include "auth/secure_random.hpp"
#include "storage/record_loaders.hpp"
#include "storage/tag_links.hpp"

namespace veltra::server::storage {
namespace {

const char* kHabitNotFound = "Habit not found.";

bool owns_habit(const Sql& sql, const Id& user_id, const Id& habit_id) {
  // The check-in statements below filter by habit only, so this user check guards them.
  return sql.query("SELECT 1 FROM habits WHERE id = ? AND user_id = ?", habit_id, user_id).step();
}

void replace_check_ins(const Sql& sql, const Id& habit_id, const std::vector<CheckInInput>& list) {
  // The list replaces all check-ins. Two entries with one period break UNIQUE (habit_id, period),
  // and that error becomes a conflict with everything rolled back.
  sql.query("DELETE FROM check_ins WHERE habit_id = ?", habit_id).run();
  for (const auto& check_in : list) {
    // A missing or empty id gets a fresh one.
    Id id = check_in.id && !check_in.id->empty() ? *check_in.id : new_id();
    sql.query("INSERT INTO check_ins (habit_id, id, period, count) VALUES (?, ?, ?, ?)", habit_id,
              id, check_in.period, check_in.count)
        .run();
  }
}

}  // namespace

Outcome<std::vector<Habit>> list_habits(Database& db, const Id& user_id) {
  return db.read([&](Sql& sql) -> Outcome<std::vector<Habit>> {
    return load_habits(sql, user_id, Selection::every());
  });
}

Outcome<Habit> create_habit(Database& db, const Id& user_id, const HabitInput& input,
                            std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Habit> {
    if (input.tag_ids) {
      if (auto ok = check_tag_ids(sql, user_id, *input.tag_ids); !ok) return ok.failure();
    }
    Id id = new_id();
    // Unsent members take defaults: empty name, frequency day, times 1. created_at may come from
    // the input, while updated_at is now.
    sql.query(
           "INSERT INTO habits (id, user_id, name, frequency, times, created_at, updated_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)",
           id, user_id, input.name.value_or(""), input.frequency.value_or("day"),
           input.times.value_or(1), input.created_at.value_or(now), now)
        .run();
    if (input.tag_ids) set_tags(sql, kHabitTags, id, *input.tag_ids);
    if (input.check_ins) replace_check_ins(sql, id, *input.check_ins);
    return *load_habit(sql, user_id, id);
  });
}

Outcome<Habit> update_habit(Database& db, const Id& user_id, const Id& habit_id,
                            const HabitInput& input, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Habit> {
    auto habit = load_habit(sql, user_id, habit_id);
    if (!habit) return problem(Fault::not_found, kHabitNotFound);
    if (input.tag_ids) {
      if (auto ok = check_tag_ids(sql, user_id, *input.tag_ids); !ok) return ok.failure();
    }
    // value_or keeps each stored member that was not sent.
    sql.query("UPDATE habits SET name = ?, frequency = ?, times = ?, updated_at = ? WHERE id = ?",
              input.name.value_or(habit->name), input.frequency.value_or(habit->frequency),
              input.times.value_or(habit->times), now, habit_id)
        .run();
    if (input.tag_ids) set_tags(sql, kHabitTags, habit_id, *input.tag_ids);
    if (input.check_ins) replace_check_ins(sql, habit_id, *input.check_ins);
    return *load_habit(sql, user_id, habit_id);
  });
}

Outcome<Nothing> delete_habit(Database& db, const Id& user_id, const Id& habit_id) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    // Check-ins and tag links go with the habit by ON DELETE CASCADE, which relies on the
    // connection's foreign_keys setting.
    sql.query("DELETE FROM habits WHERE id = ? AND user_id = ?", habit_id, user_id).run();
    if (sql.changes() == 0) return problem(Fault::not_found, kHabitNotFound);
    return Nothing{};
  });
}

Outcome<CheckIn> check_in(Database& db, const Id& user_id, const Id& habit_id,
                          const std::string& period, std::int64_t count) {
  return db.write([&](Sql& sql) -> Outcome<CheckIn> {
    if (!owns_habit(sql, user_id, habit_id)) return problem(Fault::not_found, kHabitNotFound);
    // An existing check-in for the period keeps its id and only takes the new count. The fresh id
    // is used only for a new row.
    sql.query(
           "INSERT INTO check_ins (habit_id, id, period, count) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (habit_id, period) DO UPDATE SET count = excluded.count",
           habit_id, new_id(), period, count)
        .run();
    // Reads back by period to answer the stored id, which can differ from the one generated above.
    auto row =
        sql.query("SELECT id, period, count FROM check_ins WHERE habit_id = ? AND period = ?",
                  habit_id, period);
    row.step();
    return CheckIn{row.text(0), row.text(1), row.integer(2)};
  });
}

Outcome<Nothing> delete_check_in(Database& db, const Id& user_id, const Id& habit_id,
                                 const std::string& key) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    if (!owns_habit(sql, user_id, habit_id)) return problem(Fault::not_found, kHabitNotFound);
    sql.query("DELETE FROM check_ins WHERE habit_id = ? AND id = ?", habit_id, key).run();
    if (sql.changes() > 0) return Nothing{};
    std::string prefix = habit_id + "-";
    // A key such as h1-x for habit h1 is read as period x. The size test demands a non-empty
    // period.
    if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) {
      sql.query("DELETE FROM check_ins WHERE habit_id = ? AND period = ?", habit_id,
                key.substr(prefix.size()))
          .run();
      if (sql.changes() > 0) return Nothing{};
    }
    return problem(Fault::not_found, "Check-in not found.");
  });
}

}  // namespace veltra::server::storage
