// Errors as values: a Result holds either a value or an error text.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace zev {

struct Error {
    std::string message;
};

template <class T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Error& error() const { return std::get<Error>(state_); }

  private:
    std::variant<T, Error> state_;
};

// A Result with nothing to carry on success.
struct Done {};
using Status = Result<Done>;

}  // namespace zev
