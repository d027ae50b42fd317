/*
 * Checks client JSON and turns it into the typed inputs the storage calls take. Each public
 * parse_* function hands a reader lambda to parse. parse refuses any body that is not an object
 * and turns the first BadInput thrown by a field reader into an invalid fault, so only one problem
 * is reported per request. On Mode::update, members the client left out stay as empty optionals.
 * On Mode::create, the required members must all be present.
 */
#include "model/json_input.hpp"

#include <algorithm>
#include <regex>
#include <unordered_set>

#include "text/case_fold.hpp"
#include "text/dates.hpp"

namespace veltra::server {
namespace {

using nlohmann::json;

// Length limits are in characters as counted by utf8_length; the list and count limits are entry
// counts and values.
constexpr std::size_t kIdMax = 128;
constexpr std::size_t kTitleMax = 500;
constexpr std::size_t kDescriptionMax = 10000;
constexpr std::size_t kTagNameMax = 60;
constexpr std::size_t kColorMax = 40;
constexpr std::size_t kPeriodMax = 64;
constexpr std::size_t kUserNameMax = 100;
constexpr std::size_t kEmailMax = 254;
constexpr std::size_t kPasswordMin = 8;
constexpr std::size_t kPasswordMax = 1024;
constexpr std::size_t kTokenMax = 512;
constexpr std::size_t kListMax = 1000;
constexpr std::size_t kCheckInsMax = 20000;
constexpr std::int64_t kTimesMax = 1000;
constexpr std::int64_t kCountMax = 100000;

// Thrown by the readers below and caught in `parse`; never leaves this file.
struct BadInput {
  std::string message;
};

// Never returns: it throws, and the throw unwinds to the catch in parse.
[[noreturn]] void reject(std::string message) { throw BadInput{std::move(message)}; }

template <typename T, typename Read>
Outcome<T> parse(const json& body, Read&& read) {
  // This check runs before the reader, so a missing or array body fails before any member is
  // looked at.
  if (!body.is_object()) return problem(Fault::invalid, "The request body must be a JSON object.");
  try {
    return read();
  } catch (const BadInput& bad) {
    return problem(Fault::invalid, bad.message);
  }
}

// Field readers. `name` is the member's name as the client knows it, used in messages.

const json* member(const json& object, const std::string& key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Whitespace-only text is refused only when allow_empty is false. The length is counted with
// utf8_length, not in bytes.
std::string text_value(const json& value, const std::string& name, std::size_t max,
                       bool allow_empty) {
  if (!value.is_string()) reject(name + " must be text.");
  const auto& text = value.get_ref<const std::string&>();
  if (!allow_empty && text.find_first_not_of(" \t\r\n") == std::string::npos) {
    reject(name + " must not be empty.");
  }
  if (utf8_length(text) > max) {
    reject(name + " must be at most " + std::to_string(max) + " characters.");
  }
  return text;
}

std::string required_text(const json& object, const std::string& key, std::size_t max,
                          bool allow_empty = false) {
  const json* value = member(object, key);
  // A member that is present but null counts as missing.
  if (value == nullptr || value->is_null()) reject(key + " is required.");
  return text_value(*value, key, max, allow_empty);
}

/** Absent stays absent; null reads as empty text. */
std::optional<std::string> optional_text(const json& object, const std::string& key,
                                         std::size_t max) {
  const json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_null()) return std::string();
  return text_value(*value, key, max, true);
}

/** Absent stays absent; null and empty text mean "no value". */
std::optional<OptionalText> nullable_text(const json& object, const std::string& key,
                                          std::size_t max) {
  const json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  // Here null and empty text both become an empty OptionalText, which means "clear the value". An
  // absent member stays absent and means "leave it unchanged".
  if (value->is_null()) return OptionalText();
  auto text = text_value(*value, key, max, true);
  if (text.empty()) return OptionalText();
  return OptionalText(std::move(text));
}

std::optional<OptionalText> deadline(const json& object, const std::string& key,
                                     const std::string& name) {
  const json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_null()) return OptionalText();
  // Only null, empty text, a date or a date-time pass. Empty text clears the value, just as null
  // does.
  if (!value->is_string()) reject(name + " must be a date (YYYY-MM-DD), a date-time or null.");
  const auto& text = value->get_ref<const std::string&>();
  if (text.empty()) return OptionalText();
  if (!is_date_or_date_time(text)) {
    reject(name + " must be a date (YYYY-MM-DD), an ISO 8601 date-time or null.");
  }
  return OptionalText(text);
}

std::optional<bool> optional_bool(const json& object, const std::string& key,
                                  const std::string& name) {
  const json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) reject(name + " must be true or false.");
  return value->get<bool>();
}

std::int64_t whole_number(const json& value, const std::string& name, std::int64_t min,
                          std::int64_t max) {
  std::string rule = name + " must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ".";
  // Large unsigned values are compared before the cast. For example, 9223372036854775808 is above
  // any int64 max, so it is refused and never wraps to a negative number.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(n) < min) reject(rule);
    return static_cast<std::int64_t>(n);
  }
  // A float such as 2.0 is not an integer in the JSON value, so it is refused even when it is
  // whole.
  if (!value.is_number_integer()) reject(rule);
  auto n = value.get<std::int64_t>();
  if (n < min || n > max) reject(rule);
  return n;
}

/** A millisecond timestamp; null reads as absent. */
std::optional<std::int64_t> timestamp(const json& object, const std::string& key,
                                      const std::string& name) {
  const json* value = member(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  // Any number from 0 to 1e15 passes, and fractions are cut off by the cast. For example,
  // 1700000000000.9 becomes 1700000000000.
  if (!value->is_number() || value->get<double>() < 0 || value->get<double>() > 1e15) {
    reject(name + " must be a time in milliseconds since 1970.");
  }
  return static_cast<std::int64_t>(value->get<double>());
}

std::string one_of(const json& object, const std::string& key,
                   std::initializer_list<const char*> allowed) {
  std::string list;
  // For example, {"high", "medium", "low", "none"} builds "high, medium, low, none" for the
  // message.
  for (const char* option : allowed) list += (list.empty() ? "" : ", ") + std::string(option);
  const json* value = member(object, key);
  if (value == nullptr || !value->is_string()) reject(key + " must be one of " + list + ".");
  const auto& text = value->get_ref<const std::string&>();
  for (const char* option : allowed) {
    if (text == option) return text;
  }
  // reject never returns, so this function needs no return after the loop.
  reject(key + " must be one of " + list + ".");
}

const json* optional_list(const json& object, const std::string& key, std::size_t max) {
  const json* value = member(object, key);
  // Null reads like an absent list here. id_list tells the two apart itself.
  if (value == nullptr || value->is_null()) return nullptr;
  if (!value->is_array()) reject(key + " must be a list.");
  if (value->size() > max) {
    reject(key + " must hold at most " + std::to_string(max) + " entries.");
  }
  return value;
}

std::optional<std::vector<Id>> id_list(const json& object, const std::string& key) {
  const json* list = optional_list(object, key, kListMax);
  if (list == nullptr) {
    // A null member means "no entries" and clears the list, while an absent member leaves it
    // unchanged.
    if (member(object, key) != nullptr) return std::vector<Id>();  // null: no entries
    return std::nullopt;
  }
  std::vector<Id> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Each entry is named key[i] in messages, and blank ids are refused.
    ids.push_back(text_value((*list)[i], key + "[" + std::to_string(i) + "]", kIdMax, false));
  }
  return ids;
}

std::string priority(const json& object) {
  return one_of(object, "priority", {"high", "medium", "low", "none"});
}

std::string frequency(const json& object) {
  return one_of(object, "frequency", {"hour", "day", "week", "month", "year"});
}

// Steps come back from the editor with `step` renumbered; the list is ordered by it, and
// entries without one keep their place in the list.
std::vector<StepInput> steps(const json& list) {
  // order is the step value sent, or else the entry's position plus one. index records where the
  // entry stood in the list.
  struct Ordered {
    double order;
    std::size_t index;
    StepInput step;
  };
  std::vector<Ordered> ordered;
  std::unordered_set<std::string> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string name = "steps[" + std::to_string(i) + "]";
    const json& entry = list[i];
    if (!entry.is_object()) reject(name + " must be an object.");
    StepInput step;
    if (auto id = nullable_text(entry, "id", kIdMax); id && *id) {
      // A null or empty id means a new step, and a repeated id refuses the whole body.
      if (!ids.insert(**id).second) reject("steps lists the step id " + **id + " more than once.");
      step.id = **id;
    }
    step.description = optional_text(entry, "description", kTitleMax).value_or("");
    step.completed = optional_bool(entry, "completed", name + ".completed").value_or(false);
    step.deadline = deadline(entry, "deadline", name + ".deadline").value_or(std::nullopt);
    step.linked_task_id = nullable_text(entry, "linkedTaskId", kIdMax).value_or(std::nullopt);
    step.completed_at = timestamp(entry, "completedAt", name + ".completedAt");
    // Take entries at positions 0, 1 and 2 with step 3, step 1 and no step. They get orders 3, 1
    // and 3. The stable sort yields positions 1, 0 and 2, so the tie keeps input order.
    double order = static_cast<double>(i + 1);
    if (const json* n = member(entry, "step"); n != nullptr && !n->is_null()) {
      if (!n->is_number()) reject(name + ".step must be a number.");
      order = n->get<double>();
    }
    ordered.push_back({order, i, std::move(step)});
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
  std::vector<StepInput> result;
  for (auto& entry : ordered) result.push_back(std::move(entry.step));
  return result;
}

CheckInInput check_in(const json& entry, const std::string& name) {
  if (!entry.is_object()) reject(name + " must be an object.");
  CheckInInput input;
  if (auto id = nullable_text(entry, "id", kIdMax); id && *id) input.id = **id;
  const json* period = member(entry, "period");
  // name ends with "." (or is empty), so messages read like "checkIns[2].period is required.".
  if (period == nullptr || period->is_null()) reject(name + "period is required.");
  input.period = text_value(*period, name + "period", kPeriodMax, false);
  const json* count = member(entry, "count");
  if (count == nullptr) reject(name + "count is required.");
  input.count = whole_number(*count, name + "count", 1, kCountMax);
  return input;
}

std::vector<CheckInInput> check_ins(const json& list) {
  std::vector<CheckInInput> result;
  std::unordered_set<std::string> periods;
  std::unordered_set<std::string> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto input = check_in(list[i], "checkIns[" + std::to_string(i) + "].");
    // Two check-ins for the same period refuse the body. A repeated id is only dropped, so the
    // later entry goes in without one.
    if (!periods.insert(input.period).second) {
      reject("checkIns lists the period " + input.period + " more than once.");
    }
    if (input.id && !ids.insert(*input.id).second) input.id.reset();
    result.push_back(std::move(input));
  }
  return result;
}

bool is_color(const std::string& text) {
  // The regex is compiled once, on first use. It accepts a "#" with 3, 4, 6 or 8 hex digits, a
  // bare word of 3 to 30 letters, or one of the listed colour functions with up to 60 simple
  // characters inside its parentheses.
  static const std::regex pattern(
      R"(^(#([0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})|[a-zA-Z]{3,30}|(rgb|rgba|hsl|hsla|hwb|lab|lch|oklab|oklch)\([0-9a-zA-Z.,%/ +-]{1,60}\))$)");
  return std::regex_match(text, pattern);
}

std::string email(const json& body) {
  std::string text = required_text(body, "email", kEmailMax);
  auto first = text.find_first_not_of(" \t\r\n");
  // The text is trimmed first; required_text has already refused blank text, so first is a valid
  // index. Then exactly one "@" must sit strictly inside the address, with no whitespace left.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  auto at = text.find('@');
  if (at == 0 || at == std::string::npos || at == text.size() - 1 ||
      text.find('@', at + 1) != std::string::npos ||
      text.find_first_of(" \t\r\n") != std::string::npos) {
    reject("email must be an e-mail address.");
  }
  return text;
}

// The members tasks and goals share; an update reads only those that were sent.
void read_planned_item(const json& body, Mode mode, PlannedItemInput& input) {
  // Title is required on create. On update it is checked only when the member was sent.
  if (mode == Mode::create || member(body, "title") != nullptr) {
    input.title = required_text(body, "title", kTitleMax);
  }
  input.description = optional_text(body, "description", kDescriptionMax);
  input.deadline = deadline(body, "deadline", "deadline");
  // Priority is read only when sent, so a missing one stays unset even on create.
  if (member(body, "priority") != nullptr) input.priority = priority(body);
  input.completed = optional_bool(body, "completed", "completed");
  input.completed_at = timestamp(body, "completedAt", "completedAt");
  // createdAt is read only on create, so an update cannot change it.
  if (mode == Mode::create) input.created_at = timestamp(body, "createdAt", "createdAt");
  input.tag_ids = id_list(body, "tagIds");
}

}  // namespace

Outcome<SignupInput> parse_signup(const json& body) {
  return parse<SignupInput>(body, [&] {
    SignupInput input;
    input.name = required_text(body, "name", kUserNameMax);
    input.email = email(body);
    // allow_empty is true here, so an all-space password of 8 or more characters passes. The
    // minimum length is then checked in utf8_length units.
    input.password = required_text(body, "password", kPasswordMax, true);
    if (utf8_length(input.password) < kPasswordMin) {
      reject("password must be at least 8 characters long.");
    }
    return input;
  });
}

Outcome<LoginInput> parse_login(const json& body) {
  return parse<LoginInput>(body, [&] {
    LoginInput input;
    // Unlike sign-up, the email is taken as sent, without trimming or the address check.
    input.email = required_text(body, "email", kEmailMax);
    input.password = required_text(body, "password", kPasswordMax, true);
    return input;
  });
}

Outcome<std::string> parse_refresh(const json& body) {
  return parse<std::string>(body, [&] { return required_text(body, "refreshToken", kTokenMax); });
}

Outcome<std::string> parse_logout(const json& body) {
  // A null body means no refresh token at all, and it is accepted before parse's object check.
  if (body.is_null()) return std::string();
  return parse<std::string>(
      body, [&] { return optional_text(body, "refreshToken", kTokenMax).value_or(""); });
}

Outcome<GoogleCodeInput> parse_google_code(const json& body) {
  return parse<GoogleCodeInput>(body, [&] {
    // The code may be up to 4096 characters and the verifier up to 256; both are required.
    return GoogleCodeInput{required_text(body, "code", 4096),
                           required_text(body, "codeVerifier", 256)};
  });
}

Outcome<TagInput> parse_tag(const json& body) {
  return parse<TagInput>(body, [&] {
    TagInput input{required_text(body, "name", kTagNameMax),
                   required_text(body, "color", kColorMax)};
    if (!is_color(input.color)) reject("color must be a CSS colour such as #4f46e5.");
    return input;
  });
}

Outcome<TaskInput> parse_task(const json& body, Mode mode) {
  return parse<TaskInput>(body, [&] {
    TaskInput input;
    read_planned_item(body, mode, input);
    // Null or empty text for goalId or goalStepId clears the link, and an absent member leaves it
    // unchanged.
    input.goal_id = nullable_text(body, "goalId", kIdMax);
    input.goal_step_id = nullable_text(body, "goalStepId", kIdMax);
    return input;
  });
}

Outcome<GoalInput> parse_goal(const json& body, Mode mode) {
  return parse<GoalInput>(body, [&] {
    GoalInput input;
    read_planned_item(body, mode, input);
    // The steps list is read only when present and not null, and then it is ordered by steps().
    if (const json* list = optional_list(body, "steps", kListMax)) input.steps = steps(*list);
    return input;
  });
}

Outcome<StepChanges> parse_step_changes(const json& body) {
  return parse<StepChanges>(body, [&] {
    StepChanges changes;
    changes.completed = optional_bool(body, "completed", "completed");
    changes.linked_task_id = nullable_text(body, "linkedTaskId", kIdMax);
    changes.description = optional_text(body, "description", kTitleMax);
    changes.deadline = deadline(body, "deadline", "deadline");
    return changes;
  });
}

Outcome<std::vector<Id>> parse_step_order(const json& body) {
  return parse<std::vector<Id>>(body, [&] {
    auto ids = id_list(body, "stepIds");
    // An absent stepIds is refused, while null passes as an empty list.
    if (!ids) reject("stepIds is required.");
    return *ids;
  });
}

Outcome<HabitInput> parse_habit(const json& body, Mode mode) {
  return parse<HabitInput>(body, [&] {
    HabitInput input;
    if (mode == Mode::create || member(body, "name") != nullptr) {
      input.name = required_text(body, "name", kTitleMax);
    }
    if (mode == Mode::create || member(body, "frequency") != nullptr) {
      input.frequency = frequency(body);
    }
    // A times member that is present is always checked, so null is refused by whole_number.
    if (const json* times = member(body, "times")) {
      input.times = whole_number(*times, "times", 1, kTimesMax);
    } else if (mode == Mode::create) {
      reject("times is required.");
    }
    if (mode == Mode::create) input.created_at = timestamp(body, "createdAt", "createdAt");
    input.tag_ids = id_list(body, "tagIds");
    // Up to 20000 check-ins are allowed. Duplicate periods are refused inside check_ins.
    if (const json* list = optional_list(body, "checkIns", kCheckInsMax)) {
      input.check_ins = check_ins(*list);
    }
    return input;
  });
}

Outcome<CheckInInput> parse_check_in(const json& body) {
  return parse<CheckInInput>(body, [&] {
    auto input = check_in(body, "");
    // A single check-in never carries a client id, even when one was sent.
    input.id.reset();
    return input;
  });
}

}  // namespace veltra::server
