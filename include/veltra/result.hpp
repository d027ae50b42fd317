// A value or the text of what went wrong: how fallible operations report failure
// across threads, C callbacks and the command bridge, where exceptions must not travel.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltra {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

/**
 * A value of type T, or the failure that prevented it. The failure type carries at least a
 * `message`; layers that need more (the server's fault kinds) bring their own.
 */
template <typename T, typename Error = Failure>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& failure() const { return std::get<1>(state_); }
  const std::string& error() const { return failure().message; }

 private:
  std::variant<T, Error> state_;
};

/** The result of an operation that yields nothing but can fail. */
struct Done {};
using Status = Result<Done>;
inline Status ok() { return Done{}; }

}  // namespace veltra
