// What every fallible call of the libraries gives back: its value, or an Error that says where
// in the input the fault lies and, when a setting rather than the input is at fault, which
// setting. The one error type of every layer.
//
// The libraries name settings by their own names ("cap", "skip_unfit", "units_per_em") and
// never as a front end writes them; a front end spells them its own way (the command's --cap,
// the Python module's cap=) when it shows an error, by handing Error::text its Spelling.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fontfile {

// A setting a message names: "cap" alone, "cap" with the value 20, or the switch "skip_unfit"
// turned on.
struct Mention {
  std::string parameter;
  std::string value;  // the value the message gives it; empty when it is named alone
  bool flag = false;  // a switch turned on (the command's --skip-unfit, Python's skip_unfit=True)
};

// How a front end writes a setting.
using Spelling = std::function<std::string(const Mention&)>;

// The libraries' own spelling: "cap", "cap 20", "skip_unfit".
inline std::string library_spelling(const Mention& m) {
  return m.value.empty() ? m.parameter : m.parameter + " " + m.value;
}

// A message that may name settings, put together piece by piece:
//   Says("no glyph fits the grid at ") + setting("cap", "21")
// It keeps where each setting stands, so that a front end's spelling takes the place of the
// library's without the text being searched.
class Says {
 public:
  struct Placed {
    size_t at = 0;      // where the library's spelling begins in the text
    size_t length = 0;  // and its length
    Mention mention;
  };

  Says() = default;
  Says(std::string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  Says(const char* text) : text_(text) {}             // NOLINT(google-explicit-constructor)
  explicit Says(Mention m) : text_(library_spelling(m)) {
    mentions_.push_back({0, text_.size(), std::move(m)});
  }

  Says& operator+=(const Says& more) {
    for (const Placed& p : more.mentions_)
      mentions_.push_back({text_.size() + p.at, p.length, p.mention});
    text_ += more.text_;
    return *this;
  }
  friend Says operator+(Says a, const Says& b) { return a += b; }

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  const std::vector<Placed>& mentions() const { return mentions_; }
  // The text with each setting as `spell` writes it.
  std::string spelled(const Spelling& spell) const {
    std::string out;
    size_t from = 0;
    for (const Placed& p : mentions_) {
      out.append(text_, from, p.at - from);
      out += spell(p.mention);
      from = p.at + p.length;
    }
    out.append(text_, from, std::string::npos);
    return out;
  }

 private:
  std::string text_;
  std::vector<Placed> mentions_;  // in the order they stand in the text
};

// A setting named in a message, with the value it gives it ("cap", "20") or alone ("cap").
inline Says setting(std::string parameter, std::string value = {}) {
  return Says(Mention{std::move(parameter), std::move(value), false});
}
// A switch named in a message as turned on ("skip_unfit").
inline Says flag(std::string parameter) {
  return Says(Mention{std::move(parameter), {}, true});
}

struct Error {
  Error() = default;
  Error(std::string where_, Says says_, std::string parameter_ = {})
      : where(std::move(where_)),
        message(says_.text()),
        parameter(std::move(parameter_)),
        says(std::move(says_)) {}

  // "line 3, column 7", "glyphs[3].strokes", "glyph 'A' (unicode "A")", "0x1a4"; may be empty.
  std::string where;
  // The message in the libraries' spelling of the settings it names.
  std::string message;
  // The caller's setting the fault lies in, by the library's own name for it ("weight", "cap",
  // "skip_unfit"); empty when the input is at fault.
  std::string parameter;
  // The errno of the system call that failed, for a front end that raises by it (Python's
  // FileNotFoundError); 0 when none did.
  int system_error = 0;
  // The message with the settings it names, for a front end to spell them.
  Says says;

  // "where: parameter: message", the parts that are empty left out, every setting spelled as
  // `spell` writes it.
  std::string text(const Spelling& spell = library_spelling) const {
    std::string out = where;
    const std::string named =
        parameter.empty() ? std::string() : spell(Mention{parameter, {}, false});
    for (const std::string& part : {named, says.spelled(spell)}) {
      if (part.empty()) continue;
      if (!out.empty()) out += ": ";
      out += part;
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

// Code many calls deep (a parser's descent) that cannot hand a Result back up every call gives
// up by throwing the Error itself, and the library's entry point turns it back into a Result
// with `caught`: the one way a fault leaves such code. Nothing else is caught.
[[noreturn]] inline void fail(Error e) {
  throw e;
}

template <class T>
struct ResultOf {
  using type = Result<T>;
};
template <class T>
struct ResultOf<Result<T>> {
  using type = Result<T>;
};

// Runs `body` and gives its value (a Result as it is), or the Error it failed with.
template <class F>
auto caught(F&& body) -> typename ResultOf<std::invoke_result_t<F>>::type {
  try {
    return std::forward<F>(body)();
  } catch (const Error& e) {
    return e;
  }
}

}  // namespace fontfile
