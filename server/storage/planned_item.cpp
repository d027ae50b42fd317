/*
 * Merges a partial update into a task or goal, copying only the members the input carries.
 */
#include "storage/planned_item.hpp"

namespace veltra::server::storage {

void apply_planned_item(const PlannedItemInput& input, PlannedItem& item, std::int64_t now) {
  if (input.title) item.title = *input.title;
  if (input.description) item.description = *input.description;
  if (input.deadline) item.deadline = *input.deadline;
  if (input.priority) item.priority = *input.priority;
  // Only a real change of state restamps completed_at; resending the same state falls to the
  // branch below, where a sent time is kept only if the item is completed.
  if (input.completed && *input.completed != item.completed) {
    item.completed = *input.completed;
    item.completed_at =
        item.completed ? std::optional(input.completed_at.value_or(now)) : std::nullopt;
  } else if (input.completed_at && item.completed) {
    item.completed_at = input.completed_at;
  }
  item.updated_at = now;
}

}  // namespace veltra::server::storage
