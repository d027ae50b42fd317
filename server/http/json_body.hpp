// Turning a request body into JSON, refusing other media types and pathological nesting.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "core/outcome.hpp"

namespace veltra::server {

/** An empty body reads as null; a body of another media type or invalid JSON is refused. */
Outcome<nlohmann::json> read_json_body(const httplib::Request& request);

/**
 * Refuses bodies whose size is not known before they are read: httplib enforces the body limit
 * on Content-Length alone, so a chunked body or one that inflates (gzip, br) would be held in
 * memory whole, however large.
 */
Outcome<Nothing> check_body_framing(const httplib::Request& request);

/** True when the Content-Type names JSON, parameters such as charset aside. */
bool is_json_media_type(const std::string& content_type);

}  // namespace veltra::server
