// Recognising the due-date texts the client may send.
#pragma once

#include <string_view>

namespace veltra::server {

/** A real calendar date YYYY-MM-DD, optionally followed by an ISO 8601 time and offset. */
bool is_date_or_date_time(std::string_view text);

}  // namespace veltra::server
