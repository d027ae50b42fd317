// The JSON shapes of the records, as the client reads them.
#pragma once

#include <nlohmann/json.hpp>

#include "model/records.hpp"
#include "storage/accounts.hpp"

namespace veltra::server {

void to_json(nlohmann::json& out, const Tag& tag);
void to_json(nlohmann::json& out, const Task& task);
void to_json(nlohmann::json& out, const GoalStep& step);
void to_json(nlohmann::json& out, const Goal& goal);
void to_json(nlohmann::json& out, const CheckIn& check_in);
void to_json(nlohmann::json& out, const Habit& habit);
void to_json(nlohmann::json& out, const SearchResult& result);

nlohmann::json user_json(const storage::User& user);

}  // namespace veltra::server
