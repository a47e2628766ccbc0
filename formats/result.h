// What a conversion gives back: its result, or an error that says where in the input it lies.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace formats {

struct Error {
  std::string
      where;  // "line 3, column 7", "glyphs[3].strokes", "glyph 'A' (unicode "A")"; may be empty
  std::string message;
  std::string text() const { return where.empty() ? message : where + ": " + message; }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error e) : v_(std::move(e)) {}      // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace formats
