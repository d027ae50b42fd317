// Reading request bodies into typed inputs, with one clear sentence naming the field at fault.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "core/outcome.hpp"
#include "model/records.hpp"

namespace veltra::server {

/** Creates require the record's defining members; updates take any subset. */
enum class Mode { create, update };

struct SignupInput {
  std::string name;
  std::string email;
  std::string password;
};

struct LoginInput {
  std::string email;
  std::string password;
};

struct GoogleCodeInput {
  std::string code;
  std::string code_verifier;
};

Outcome<SignupInput> parse_signup(const nlohmann::json& body);
Outcome<LoginInput> parse_login(const nlohmann::json& body);
/** The refresh token of a refresh exchange; required. */
Outcome<std::string> parse_refresh(const nlohmann::json& body);
/** The refresh token of a sign-out; may be null or absent (empty result). */
Outcome<std::string> parse_logout(const nlohmann::json& body);
Outcome<GoogleCodeInput> parse_google_code(const nlohmann::json& body);

Outcome<TagInput> parse_tag(const nlohmann::json& body);
Outcome<TaskInput> parse_task(const nlohmann::json& body, Mode mode);
Outcome<GoalInput> parse_goal(const nlohmann::json& body, Mode mode);
Outcome<StepChanges> parse_step_changes(const nlohmann::json& body);
Outcome<std::vector<Id>> parse_step_order(const nlohmann::json& body);
Outcome<HabitInput> parse_habit(const nlohmann::json& body, Mode mode);
Outcome<CheckInInput> parse_check_in(const nlohmann::json& body);

}  // namespace veltra::server
