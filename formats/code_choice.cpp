/*
 * Turns what a user typed into the set of codes an import takes, or into an error that names the
 * setting at fault. chosen_codes decides between a list and a first and last code, and both ways
 * read each code through code_named, which tries a character before a number. Its errors name no
 * setting, so the list and range readers add theirs on the way out. No state is kept between
 * calls, and a bad item discards the codes gathered before it.
 */
#include "formats/code_choice.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "formats/svg_font.h"

namespace formats {

namespace {

std::string hex(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", static_cast<unsigned>(code));
  return buf;
}

// A whole number with nothing after it, in decimal or (after 0x) hexadecimal.
std::optional<long> whole_number(std::string_view s) {
  int base = 10;
  // A bare 0x stays decimal: from_chars then stops at the x and the test below refuses it.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // from_chars accepts a minus sign, so -5 is returned as a number and the caller must check the
  // range. A number too large for long sets r.ec.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// 'text', built by appending: GCC 12 warns wrongly of overlap on "'" + std::string(...).
std::string quoted(std::string_view text) {
  std::string q = "'";
  q.append(text);
  q += '\'';
  return q;
}

// The error of a setting's value, named as that setting's.
Error of_setting(const char* parameter, const Error& e) {
  return Error{"", e.says, parameter};
}

// Adds the codes from `lo` to `hi`.
std::optional<Error> add_range(CodeSet& codes, std::string_view lo_text, std::string_view hi_text,
                               Encoding encoding) {
  const auto lo = code_named(lo_text, encoding);
  if (!lo.ok()) return lo.error();
  const auto hi = code_named(hi_text, encoding);
  if (!hi.ok()) return hi.error();
  if (lo.value() > hi.value())
    return Error{"", "the range " + std::string(lo_text) + " (" + hex(lo.value()) + ") to " +
                         std::string(hi_text) + " (" + hex(hi.value()) +
                         ") is reversed: it holds no code; write " + std::string(hi_text) + "-" +
                         std::string(lo_text)};
  // code_named keeps both ends within 0 to 255, so set cannot throw. A single code arrives as both
  // ends and sets one bit.
  for (int c = lo.value(); c <= hi.value(); ++c) codes.set(static_cast<size_t>(c));
  return std::nullopt;
}

}  // namespace

Result<int> code_named(std::string_view text, Encoding encoding) {
  // A character wins over a number: 7 is the digit's code 0x37, while 07 and 10 are the codes 7
  // and 10.
  if (const auto cp = single_char(text)) {
    if (const auto code = char_to_code(*cp, encoding)) return *code;
    return Error{"", quoted(text) + " has no code in " + encoding_name(encoding)};
  }
  const auto v = whole_number(text);
  if (!v || *v < 0 || *v > 255)
    return Error{"", quoted(text) + " is not a code (a character, 0xNN or 0 to 255)"};
  return static_cast<int>(*v);
}

Result<CodeSet> code_list(std::string_view list, Encoding encoding) {
  CodeSet codes;
  if (list.empty())
    return Error{"", "an empty list holds no code: give codes and ranges such as 0x20-0x7e,0xe9",
                 "codes"};
  if (single_char(list)) {  // "," or "-" alone
    if (auto e = add_range(codes, list, list, encoding)) return of_setting("codes", *e);
    return codes;
  }
  // Items between commas (a comma in a list is 0x2c).
  for (size_t from = 0; from <= list.size();) {
    const size_t comma = std::min(list.find(',', from), list.size());
    const std::string_view item = list.substr(from, comma - from);
    // After the last item this is size + 1, which ends the loop. After a trailing comma it equals
    // size, so "A," gets one more pass and its empty item is refused.
    from = comma + 1;
    if (item.empty()) return Error{"", std::string(list) + " has an empty item", "codes"};
    size_t dash = item.find('-', 1);
    // A dash that ends the item has no upper end after it, so "a-" goes whole to code_named and is
    // refused there.
    if (dash != std::string_view::npos && dash + 1 >= item.size()) dash = std::string_view::npos;
    const std::string_view lo = dash == std::string_view::npos ? item : item.substr(0, dash);
    const std::string_view hi = dash == std::string_view::npos ? item : item.substr(dash + 1);
    if (auto e = add_range(codes, lo, hi, encoding)) return of_setting("codes", *e);
  }
  return codes;
}

Result<CodeSet> code_range(std::string_view first, std::string_view last, Encoding encoding) {
  // Not "0" read as a code: that is the digit's, 0x30.
  const auto l = first.empty() ? Result<int>(0) : code_named(first, encoding);
  if (!l.ok()) return of_setting("first", l.error());
  const auto h = last.empty() ? Result<int>(255) : code_named(last, encoding);
  if (!h.ok()) return of_setting("last", h.error());
  // An empty text cannot reach the error for a reversed range, since 0 is never above h and 255
  // never below l.
  return codes_between(l.value(), h.value(), first, last);
}

Result<CodeSet> codes_between(int first, int last, std::string_view first_text,
                              std::string_view last_text) {
  if (first > last)
    return Error{"",
                 std::string(first_text) + " (" + hex(first) + ") lies above the last code, " +
                     std::string(last_text) + " (" + hex(last) + "): no code lies between them",
                 "first"};
  CodeSet codes;
  // The numbers are clamped to the bitset's size: -5 and 300 set all 256 codes.
  for (int c = std::max(first, 0); c <= std::min(last, 255); ++c) codes.set(static_cast<size_t>(c));
  return codes;
}

Result<CodeSet> chosen_codes(const std::optional<std::string_view>& list, std::string_view first,
                             std::string_view last, Encoding encoding) {
  if (list && (!first.empty() || !last.empty()))
    return Error{"",
                 "a list of codes takes the place of a first and last code; give one or the other",
                 "codes"};
  // A list that is present but empty comes here too and is refused; it does not mean every code.
  if (list) return code_list(*list, encoding);
  return code_range(first, last, encoding);
}

Result<int> svg_cap_named(std::string_view text) {
  if (text == "auto") return 0;
  long c = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), c);
  // Only decimal is read, so 0x20 stops at the x and is refused. The range is tested on the long,
  // before the cast to int could change the value.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || c < kMinSvgCap ||
      c > kMaxSvgCap)
    return Error{"",
                 (text.empty() ? std::string("nothing") : quoted(text)) +
                     " is not a cap height: give " + std::to_string(kMinSvgCap) + " to " +
                     std::to_string(kMaxSvgCap) + " or auto",
                 "cap"};
  return static_cast<int>(c);
}

}  // namespace formats
