// What every fallible call of the libraries gives back: its value, or an Error that says where
// in the input the fault lies and, when a setting rather than the input is at fault, which
// setting. The one error type of every layer.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace fontfile {

struct Error {
  Error() = default;
  Error(std::string where_, std::string message_, std::string parameter_ = {})
      : where(std::move(where_)), message(std::move(message_)), parameter(std::move(parameter_)) {}

  // "line 3, column 7", "glyphs[3].strokes", "glyph 'A' (unicode "A")", "0x1a4"; may be empty.
  std::string where;
  std::string message;
  // The caller's setting the fault lies in, by the library's own name for it ("weight", "cap",
  // "skip_unfit"); empty when the input is at fault. A front end names it as its users write it
  // (the command's --weight, the Python module's weight=); the message never does.
  std::string parameter;
  // The errno of the system call that failed, for a front end that raises by it (Python's
  // FileNotFoundError); 0 when none did.
  int system_error = 0;

  // "where: parameter: message", the parts that are empty left out, the parameter named as
  // `parameter_name` gives it (a front end's spelling; used only when there is a parameter) or,
  // without one, as the library does.
  std::string text() const { return text(parameter); }
  std::string text(const std::string& parameter_name) const {
    const std::string& named = parameter.empty() ? parameter : parameter_name;
    std::string out = where;
    for (const std::string* part : {&named, &message}) {
      if (part->empty()) continue;
      if (!out.empty()) out += ": ";
      out += *part;
    }
    return out;
  }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error e) : v_(std::move(e)) {}      // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  // By value, so that a loop over a call's value() does not outlive the call's result.
  T value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const& { return std::get<0>(v_); }
  T& operator*() & { return std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// A call that gives nothing back but can fail.
struct Done {};
using Status = Result<Done>;
inline Status done() {
  return Done{};
}

}  // namespace fontfile
