// The user's tasks.
#pragma once

#include <vector>

#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

Outcome<std::vector<Task>> list_tasks(Database& db, const Id& user_id);
/** `input.title` must be set; absent members take their defaults. */
Outcome<Task> create_task(Database& db, const Id& user_id, const TaskInput& input,
                          std::int64_t now);
/** Sent members replace the stored ones; absent members stay as they are. */
Outcome<Task> update_task(Database& db, const Id& user_id, const Id& task_id,
                          const TaskInput& input, std::int64_t now);
/** Opens a completed task, completes an open one. */
Outcome<Task> toggle_task(Database& db, const Id& user_id, const Id& task_id, std::int64_t now);
Outcome<Nothing> delete_task(Database& db, const Id& user_id, const Id& task_id);

/** Inserts a task inside a running transaction; references must already be checked. */
void insert_task(const Sql& sql, const Id& user_id, const Task& task);

}  // namespace veltra::server::storage
