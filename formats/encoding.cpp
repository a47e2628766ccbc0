#include "formats/encoding.h"

#include <array>
#include <cstdint>

namespace formats {

namespace {

// cp1252 at 0x80..0x9f; 0 marks the five codes it leaves undefined.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// cp437 below 0x20 (code 0 draws nothing) and at 0x7f.
constexpr std::array<char16_t, 32> kCp437Low = {
    0,      0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9,
    0x2642, 0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7,
    0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc};
constexpr char16_t kCp437Delete = 0x2302;

// cp437 at 0x80..0xff.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef,
    0x00ee, 0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa,
    0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4,
    0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0};

template <size_t N>
std::optional<int> index_in(const std::array<char16_t, N>& table, char32_t cp) {
  if (cp == 0) return std::nullopt;
  for (size_t k = 0; k < N; ++k)
    if (table[k] == cp) return static_cast<int>(k);
  return std::nullopt;
}

}  // namespace

std::optional<Encoding> encoding_named(std::string_view name) {
  if (name == "latin1") return Encoding::Latin1;
  if (name == "cp1252") return Encoding::Cp1252;
  if (name == "cp437") return Encoding::Cp437;
  return std::nullopt;
}

const char* encoding_name(Encoding e) {
  switch (e) {
    case Encoding::Latin1:
      return "latin1";
    case Encoding::Cp1252:
      return "cp1252";
    case Encoding::Cp437:
      return "cp437";
  }
  return "latin1";
}

std::optional<char32_t> code_to_char(int code, Encoding e) {
  if (code < 0 || code > 0xff) return std::nullopt;
  const auto c = static_cast<char32_t>(code);
  switch (e) {
    case Encoding::Latin1:
      return c;
    case Encoding::Cp1252:
      if (code < 0x80 || code > 0x9f) return c;
      if (const char16_t cp = kCp1252High[c - 0x80]) return cp;
      return std::nullopt;
    case Encoding::Cp437:
      if (code < 0x20) {
        if (const char16_t cp = kCp437Low[c]) return cp;
        return std::nullopt;
      }
      if (code == 0x7f) return kCp437Delete;
      if (code < 0x80) return c;
      return kCp437High[c - 0x80];
  }
  return std::nullopt;
}

std::optional<int> char_to_code(char32_t cp, Encoding e) {
  if (cp < 0x20) return static_cast<int>(cp);
  switch (e) {
    case Encoding::Latin1:
      if (cp <= 0xff) return static_cast<int>(cp);
      return std::nullopt;
    case Encoding::Cp1252:
      if (cp < 0x80 || (cp >= 0xa0 && cp <= 0xff)) return static_cast<int>(cp);
      if (const auto k = index_in(kCp1252High, cp)) return 0x80 + *k;
      return std::nullopt;
    case Encoding::Cp437:
      if (cp < 0x7f) return static_cast<int>(cp);
      if (cp == kCp437Delete) return 0x7f;
      if (const auto k = index_in(kCp437High, cp)) return 0x80 + *k;
      if (const auto k = index_in(kCp437Low, cp)) return *k;
      return std::nullopt;
  }
  return std::nullopt;
}

bool has_character(int code, Encoding e) {
  const auto cp = code_to_char(code, e);
  return cp && *cp >= 0x20 && *cp != 0x7f;
}

bool is_printable(char32_t cp) {
  return cp > 0x20 && !(cp >= 0x7f && cp <= 0xa0);
}

std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b = static_cast<uint8_t>(s[0]);
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || s.size() != n) return std::nullopt;
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1fu) : n == 3 ? (b & 0x0fu) : (b & 0x07u);
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<uint8_t>(s[k]);
    if ((c & 0xc0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not characters.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return std::nullopt;
  return cp;
}

std::string utf8_of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
  return out;
}

}  // namespace formats
