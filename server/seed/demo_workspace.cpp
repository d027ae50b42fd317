/*
 * Creates a fixed demo account and fills it with tags, tasks, goals and habits whose dates are all
 * counted from `now`, so the workspace looks current on whatever day it is seeded.
 * `seed_demo_workspace` looks the account up by its e-mail, creates the user with a hashed
 * password, then calls `seed`, which uses the same storage create calls as ordinary requests.
 * `Seeder` carries the database, user and time into every helper. `need` turns any failed storage
 * call into a `runtime_error`, which ends the seeding and is returned as a failure.
 */
#include "seed/demo_workspace.hpp"

#include <ctime>
#include <random>

#include "auth/passwords.hpp"
#include "storage/accounts.hpp"
#include "storage/goals.hpp"
#include "storage/habits.hpp"
#include "storage/tags.hpp"
#include "storage/tasks.hpp"

namespace veltra::server {
namespace {

constexpr const char* kDemoEmail = "demo@veltra.app";
// Printed at start so anyone can try the app; it guards nothing but sample data.
constexpr const char* kDemoPassword = "veltra-demo";
// 24 × 60 × 60 × 1000 = 86,400,000 milliseconds.
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The local calendar date `days` from `now`, as the client writes check-in periods.
std::string date_key(std::int64_t now, int days) {
  // `days` is promoted to 64 bits before multiplying. For example, `days` = -3 gives the moment
  // three days before `now`, in whole seconds.
  std::time_t seconds = static_cast<std::time_t>((now + days * kDayMs) / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // "YYYY-MM-DD" is 10 characters plus the terminator, well inside 16.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Any failure is thrown with its message; `seed_demo_workspace` catches it as a `runtime_error`.
template <typename T>
T need(Outcome<T> outcome) {
  if (!outcome) throw std::runtime_error(outcome.failure().message);
  return std::move(outcome).value();
}

struct Seeder {
  storage::Database& db;
  Id user;
  std::int64_t now;

  // Every task is created as 14 days old. When `done_days_ago` is given the task is completed that
  // many days back; for example, "Clean out the garage" is due two days ago and was completed one
  // day ago.
  Task task(const std::string& title, std::optional<int> due_in_days, const std::string& priority,
            const std::vector<Id>& tags, std::optional<int> done_days_ago = std::nullopt,
            const std::string& description = "") {
    TaskInput input;
    input.title = title;
    input.description = description;
    // With no due day the deadline is sent as null, not left unsent.
    input.deadline = due_in_days ? OptionalText(date_key(now, *due_in_days)) : OptionalText();
    input.priority = priority;
    input.tag_ids = tags;
    input.created_at = now - 14 * kDayMs;
    if (done_days_ago) {
      input.completed = true;
      input.completed_at = now - *done_days_ago * kDayMs;
    }
    return need(storage::create_task(db, user, input, now));
  }

  Goal goal(const std::string& title, const std::string& description, int due_in_days,
            const std::string& priority, const std::vector<Id>& tags,
            const std::vector<std::pair<std::string, bool>>& steps) {
    GoalInput input;
    input.title = title;
    input.description = description;
    input.deadline = OptionalText(date_key(now, due_in_days));
    input.priority = priority;
    input.tag_ids = tags;
    input.created_at = now - 40 * kDayMs;
    std::vector<StepInput> list;
    int done = 0;
    for (const auto& [text, completed] : steps) {
      StepInput step;
      step.description = text;
      step.completed = completed;
      // Only completed steps advance `done`, so the first completed step is dated 30 days ago, the
      // second 23, and the third 16.
      if (completed) step.completed_at = now - (30 - 7 * done++) * kDayMs;
      list.push_back(step);
    }
    input.steps = list;
    return need(storage::create_goal(db, user, input, now));
  }

  // `chance` is the share of days with a check-in; counts run from 1 to `most`.
  void habit(const std::string& name, const std::string& frequency, int times,
             const std::vector<Id>& tags, double chance, int most, std::mt19937& random) {
    HabitInput input;
    input.name = name;
    input.frequency = frequency;
    input.times = times;
    input.tag_ids = tags;
    input.created_at = now - 92 * kDayMs;
    std::vector<CheckInInput> check_ins;
    std::uniform_real_distribution<double> roll(0, 1);
    std::uniform_int_distribution<int> count(1, most);
    // Covers the 90 days from 89 days ago through today. Each day is rolled on its own, so a
    // `chance` of 0.8 yields about 72 check-ins.
    for (int day = -89; day <= 0; ++day) {
      // The id is left empty, and the count is drawn only on days that get a check-in.
      if (roll(random) < chance) check_ins.push_back({{}, date_key(now, day), count(random)});
    }
    input.check_ins = check_ins;
    need(storage::create_habit(db, user, input, now));
  }
};

void seed(storage::Database& db, const Id& user, std::int64_t now) {
  Seeder s{db, user, now};
  // Only the new tag's id is kept; it is what the tasks, goals and habits refer to.
  auto tag = [&](const char* name, const char* color) {
    return need(storage::create_tag(db, user, {name, color}, now)).id;
  };
  Id work = tag("Work", "#4f46e5");
  Id health = tag("Health", "#16a34a");
  Id home = tag("Home", "#d97706");
  Id learning = tag("Learning", "#0891b2");
  Id personal = tag("Personal", "#db2777");

  // Negative due days are overdue and 0 is due today.
  s.task("Renew passport", -3, "high", {personal}, {}, "Photos are in the desk drawer.");
  s.task("Send the March invoice", -1, "medium", {work});
  s.task("Prepare sprint review slides", 0, "high", {work}, {}, "Cover the search feature.");
  s.task("Call the dentist", 0, "low", {health});
  s.task("Water the balcony plants", 0, "none", {home});
  s.task("Book train tickets for the workshop", 3, "medium", {work, personal});
  s.task("Plan the weekend hike", 5, "low", {health, personal});
  s.task("Review the quarterly budget", 12, "high", {work});
  s.task("Sort out photo backups", std::nullopt, "none", {home});
  s.task("Clean out the garage", -2, "medium", {home}, 1);
  s.task("Submit expense report", -4, "high", {work}, 3);
  s.task("Order running socks", -6, "low", {health}, 6);

  auto marathon = s.goal("Run a half marathon", "Finish the city half marathon in under 2h15.", 60,
                         "high", {health},
                         {{"Buy proper running shoes", true},
                          {"Run 5 km without stopping", true},
                          {"Register for the race", false},
                          {"Run 10 km", false},
                          {"Complete an 18 km long run", false}});
  // `steps[2]` is the third step of the goal as `create_goal` returned it, so reordering the step
  // list above changes which step this converts.
  need(storage::convert_step(db, user, marathon.id, marathon.steps[2].id, now));
  s.goal("Hold a conversation in Spanish", "Ten relaxed minutes with a native speaker.", 120,
         "medium", {learning},
         {{"Finish the beginner course", true},
          {"Learn 500 common words", false},
          {"Watch a film without subtitles", false}});
  s.goal("Redecorate the study", "", 30, "low", {home},
         {{"Choose a paint colour", true}, {"Buy a desk lamp", false}, {"Paint the walls", false}});

  // All habits draw from this one generator in call order, so moving or adding a habit call
  // changes the check-ins of every habit after it.
  std::mt19937 random(20240601);  // fixed, so every demo workspace looks the same
  // With `most` = 1 every count is 1; only "Read 20 pages" can log 2.
  s.habit("Morning walk", "day", 1, {health}, 0.8, 1, random);
  s.habit("Strength training", "week", 3, {health}, 0.4, 1, random);
  s.habit("Read 20 pages", "month", 20, {learning, personal}, 0.6, 2, random);
  s.habit("Deep-clean the flat", "year", 12, {home}, 0.1, 1, random);
}

}  // namespace

// Returns the demo credentials either way; `created` reports whether the seeding just ran.
Result<DemoAccount> seed_demo_workspace(storage::Database& db, std::int64_t now) {
  DemoAccount account{kDemoEmail, kDemoPassword, false};
  auto existing = storage::find_credentials(db, kDemoEmail);
  if (!existing) return fail(existing.failure().message);
  // An existing account is left untouched and `created` stays false.
  if (*existing) return account;

  auto hash = hash_password(kDemoPassword);
  if (!hash) return fail(hash.error());
  auto user = storage::create_user(db, {"Alex Demo", kDemoEmail, *hash}, now);
  if (!user) return fail(user.failure().message);
  try {
    seed(db, user->id, now);
  } catch (const std::runtime_error& error) {
    return fail(error.what());
  }
  // Set only once every tag, task, goal and habit has been stored.
  account.created = true;
  return account;
}

}  // namespace veltra::server
