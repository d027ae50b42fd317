/*
 * Checks request bodies before handlers see them. check_body_framing refuses chunked or encoded
 * bodies. read_json_body reads a blank body as null, then requires a JSON Content-Type, bounded
 * nesting and parseable JSON, in that order.
 */
#include "http/json_body.hpp"

#include <algorithm>

namespace veltra::server {
namespace {

// Our records nest four levels deep; anything far deeper is not a request of ours and would
// only cost stack and time.
constexpr int kMaxDepth = 32;

// Counts brackets outside strings only; a backslash skips the next character, so an escaped quote
// does not end a string. A body that opens 33 brackets returns true at the 33rd, before the parser
// ever recurses.
bool nested_too_deep(const std::string& text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

bool is_json_media_type(const std::string& content_type) {
  // "Application/JSON; charset=utf-8" is cut at the semicolon, trimmed and lowercased to
  // "application/json".
  std::string type = content_type.substr(0, content_type.find(';'));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type == "application/json";
}

Outcome<Nothing> check_body_framing(const httplib::Request& request) {
  if (request.has_header("Transfer-Encoding")) {
    return problem(Fault::length_required,
                   "The request body must be sent whole, with a Content-Length.");
  }
  // Every Content-Encoding header is checked, not just the first; an empty value or "identity"
  // means no coding.
  for (std::size_t i = 0; i < request.get_header_value_count("Content-Encoding"); ++i) {
    std::string coding = request.get_header_value("Content-Encoding", i);
    coding.erase(0, coding.find_first_not_of(" \t"));
    coding.erase(coding.find_last_not_of(" \t") + 1);
    std::transform(coding.begin(), coding.end(), coding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!coding.empty() && coding != "identity") {
      return problem(Fault::unsupported_media_type, "The request body must not be compressed.");
    }
  }
  return Nothing{};
}

Outcome<nlohmann::json> read_json_body(const httplib::Request& request) {
  // A whitespace-only body returns null before the Content-Type is examined, so such a request
  // passes with any Content-Type or none.
  if (request.body.find_first_not_of(" \t\r\n") == std::string::npos) {
    return nlohmann::json(nullptr);
  }
  if (!is_json_media_type(request.get_header_value("Content-Type"))) {
    return problem(Fault::unsupported_media_type,
                   "The request body must be JSON, sent with Content-Type: application/json.");
  }
  if (nested_too_deep(request.body)) {
    return problem(Fault::invalid, "The request body nests deeper than 32 levels.");
  }
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return problem(Fault::invalid, "The request body is not valid JSON.");
  return body;
}

}  // namespace veltra::server
