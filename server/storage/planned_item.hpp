// Changes that tasks and goals take the same way.
#pragma once

#include <cstdint>

#include "model/records.hpp"

namespace veltra::server::storage {

/**
 * Applies the sent shared members to `item`. Completing stamps `completedAt` (the sent time, else
 * `now`), reopening clears it, and `updatedAt` becomes `now`.
 */
void apply_planned_item(const PlannedItemInput& input, PlannedItem& item, std::int64_t now);

}  // namespace veltra::server::storage
