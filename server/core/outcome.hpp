// The answer of a server operation: a value, or a problem the client can be told about.
#pragma once

#include <string>
#include <utility>

#include "veltra/result.hpp"

namespace veltra::server {

/** Why an operation did not complete; the HTTP layer maps each to one status. */
enum class Fault {
  invalid,                 // the request's content is wrong
  unsupported_media_type,  // the body is not JSON, or not as sent (compressed)
  length_required,         // the body comes without a Content-Length
  unauthorized,            // no valid credentials
  not_found,               // no such record for this user
  conflict,                // the request clashes with what is stored
  too_many,                // rate limited
  unavailable,             // storage failed; nothing the client did
  bad_gateway,             // a service we depend on (Google) failed or could not be reached
  not_implemented,         // the server does not offer this
};

struct Problem {
  Fault fault;
  std::string message;
};

inline Problem problem(Fault fault, std::string message) { return {fault, std::move(message)}; }

template <typename T>
using Outcome = veltra::Result<T, Problem>;

struct Nothing {};

}  // namespace veltra::server
