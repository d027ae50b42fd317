// The answer of a server operation: a value, or a problem the client can be told about.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltra::server {

/** Why an operation did not complete; the HTTP layer maps each to one status. */
enum class Fault {
  invalid,                 // the request's content is wrong
  unsupported_media_type,  // the body is not JSON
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
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Problem problem) : state_(std::in_place_index<1>, std::move(problem)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Problem& problem() const { return std::get<1>(state_); }

 private:
  std::variant<T, Problem> state_;
};

struct Nothing {};

}  // namespace veltra::server
