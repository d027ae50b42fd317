// The versioned schema: each migration runs once, in order, inside its own transaction.
#pragma once

#include "storage/statement.hpp"

namespace veltra::server::storage {

/** Brings the schema up to the newest version; throws SqliteError on failure. */
void migrate(const Sql& sql);

/** The schema version this build writes. */
int newest_schema_version();

}  // namespace veltra::server::storage
