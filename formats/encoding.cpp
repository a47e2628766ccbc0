/*
 * Builds 256-entry tables from the system's iconv and uses them to translate between codes and
 * characters. A name is resolved to an iconv set, the set is probed byte by byte, and its table is
 * registered in a slot whose index is the Encoding's id. Lookups then read that slot without a
 * lock, while registering and the cache of probed sets each have a mutex. The three built-in pages
 * take the first slots before any other can be registered. The rest finds, writes and weighs the
 * Encoding line in a font's text, and words messages about codes.
 */
#include "formats/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "fontfile/utf8.h"
#include "formats/text.h"

namespace formats {

namespace {

constexpr char32_t kNone = 0xffffffff;  // a code that stands for no character

// cp437 below 0x20 and at 0x7f: the symbols the PC draws for these codes, where iconv gives the
// control characters; kept so that a cp437 font's codes mean what they always meant here.
constexpr std::array<char16_t, 32> kCp437Low = {
    0,      0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9,
    0x2642, 0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7,
    0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc};
// Code 0x7f lies apart from the low codes, so its symbol is kept outside the array.
constexpr char16_t kCp437Delete = 0x2302;

// Names users write that iconv knows by another: set by the name it knows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kUsersNames = {
    {{"MAC-ROMAN", "MACINTOSH"}, {"MACROMAN", "MACINTOSH"}}};

using Table = std::array<char32_t, 256>;

// The two directions of one page: chars is indexed by code, and back is sorted for a binary search
// by character. Holes are absent from back.
struct CodePage {
  std::string name;
  Table chars{};
  std::vector<std::pair<char32_t, uint8_t>> back;  // by character, then code
};

// Read without a lock: a slot, once filled, never changes. Far more slots than the system has
// single-byte sets.
constexpr size_t kMaxPages = 1024;
// Indexed by Encoding::id. Pages are never freed, so references and name pointers taken from them
// stay valid.
std::array<std::atomic<const CodePage*>, kMaxPages> g_pages{};
std::mutex g_mutex;  // guards registering
// Slots below this are filled. Read and changed only under g_mutex.
size_t g_count = 0;

std::string upper(std::string_view s) {
  std::string out;
  // The cast to unsigned char matters: toupper is undefined for a negative char, which bytes above
  // 0x7f can be.
  for (const char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view s) {
  std::string out;
  for (const char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A name with case, hyphens, underscores, dots and spaces taken out, as names are compared when
// iconv knows no name as written.
std::string squeezed(std::string_view s) {
  // Both sides of a comparison must pass through here: iso8859_2 and ISO-8859-2 both become
  // ISO88592.
  std::string out;
  for (const char c : s)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The table a set gives, or why it is no single-byte set whose letters stand at their ASCII
// codes. Each byte is converted alone, from a fresh state.
Result<Table> probe(const std::string& set) {
  // The byte order is named so that iconv writes no byte order mark, which would be counted as
  // output of the first byte.
  iconv_t cd = iconv_open("UTF-32LE", set.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return Error{"", "iconv knows no set of that name"};
  Table t;
  std::string why;
  for (size_t b = 0; b < 256 && why.empty(); ++b) {
    char in = static_cast<char>(b);
    char out[32];
    char* inp = &in;
    char* outp = out;
    size_t inleft = 1, outleft = sizeof out;
    const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    // Saved at once, because the two iconv calls that follow may overwrite errno.
    const int err = errno;
    // Flushes a character the converter holds back, as some do with a base letter that a combining
    // mark might follow. Without it such a byte would seem to make nothing.
    iconv(cd, nullptr, nullptr, &outp, &outleft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t made = sizeof out - outleft;
    t[b] = kNone;
    // An illegal byte is only a hole in the page and keeps kNone. Any other failure, such as an
    // incomplete sequence, rejects the whole set.
    if (r == static_cast<size_t>(-1) && err == EILSEQ) continue;
    if (r == static_cast<size_t>(-1) || made == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02zx", b);
      why =
          std::string("byte ") + hex + " is no character alone: a set of several bytes a character";
    } else if (made == 4) {
      // Put together byte by byte, so the host's byte order does not matter: AC 20 00 00 gives
      // 0x20ac. A byte that makes more than one character is left as kNone.
      t[b] = static_cast<char32_t>(static_cast<uint8_t>(out[0])) |
             static_cast<char32_t>(static_cast<uint8_t>(out[1])) << 8 |
             static_cast<char32_t>(static_cast<uint8_t>(out[2])) << 16 |
             static_cast<char32_t>(static_cast<uint8_t>(out[3])) << 24;
    }
  }
  iconv_close(cd);
  if (!why.empty()) return Error{"", why};
  // Turns away sets such as EBCDIC, which are single-byte but place letters elsewhere. Punctuation
  // is not compared.
  for (const char c :
       std::string_view("0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
    if (t[static_cast<uint8_t>(c)] != static_cast<char32_t>(c))
      return Error{"", "its letters, digits and space do not stand at their ASCII codes"};
  return t;
}

CodePage page_of(std::string name, const Table& t) {
  CodePage p{std::move(name), t, {}};
  for (size_t c = 0; c < 256; ++c)
    if (t[c] != kNone) p.back.emplace_back(t[c], static_cast<uint8_t>(c));
  // Where two codes share a character the lower code sorts first, and char_to_code finds that one.
  std::sort(p.back.begin(), p.back.end());
  return p;
}

Table latin1_table() {
  Table t;
  for (size_t c = 0; c < 256; ++c) t[c] = static_cast<char32_t>(c);
  return t;
}

Table cp437_table() {
  Result<Table> r = probe("IBM437");
  // Where iconv lacks the set, Latin-1 fills the upper half, and the symbols below are still put
  // in.
  Table t = r.ok() ? r.value() : latin1_table();
  // The zero at index 0 marks a hole, so code 0 stands for no character.
  for (size_t c = 0; c < 0x20; ++c) t[c] = kCp437Low[c] ? kCp437Low[c] : kNone;
  t[0x7f] = kCp437Delete;
  return t;
}

Table cp1252_table() {
  Result<Table> r = probe("CP1252");
  return r.ok() ? r.value() : latin1_table();
}

// The slots must match the ids of Encoding::Latin1, Cp1252 and Cp437. It takes g_mutex itself, so
// call it before locking that mutex, or the first call deadlocks.
void register_builtins() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_pages[0] = new CodePage(page_of("latin1", latin1_table()));
    g_pages[1] = new CodePage(page_of("cp1252", cp1252_table()));
    g_pages[2] = new CodePage(page_of("cp437", cp437_table()));
    g_count = 3;
  });
}

const CodePage& page(Encoding e) {
  register_builtins();
  const CodePage* p = e.id() < kMaxPages ? g_pages[e.id()].load() : nullptr;
  // An id with no page registered reads as Latin-1, so callers always get a page.
  return p ? *p : *g_pages[0].load();
}

// The code page of that table, registered under `name` unless one with the same table is.
Encoding register_page(const std::string& name, const Table& t) {
  register_builtins();
  const std::lock_guard<std::mutex> lock(g_mutex);
  // Encodings compare by id, so equal tables must share a slot. The name registered first is the
  // one that stays.
  for (size_t k = 0; k < g_count; ++k)
    if (g_pages[k].load()->chars == t) return Encoding::from_id(static_cast<uint16_t>(k));
  if (g_count == kMaxPages) return Encoding::Latin1;  // not reached: the system has fewer sets
  g_pages[g_count] = new CodePage(page_of(name, t));
  return Encoding::from_id(static_cast<uint16_t>(g_count++));
}

// ---- the sets the system knows ---------------------------------------------------------------

// The sets iconv converts from and the aliases of each, upper case, read once from its module
// lists (gconv-modules, gconv-modules.d/*.conf) in GCONV_PATH and the system's folder.
struct KnownSets {
  std::map<std::string, std::string> set_of;                // every name: the set it names
  std::map<std::string, std::vector<std::string>> aliases;  // set: its other names
};

std::vector<std::string> module_lists() {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("GCONV_PATH")) {
    std::string_view p(env);
    while (!p.empty()) {
      // Without a colon this is the rest of the string. Empty parts are skipped: /a::/b gives /a
      // and /b.
      const size_t colon = std::min(p.find(':'), p.size());
      if (colon) dirs.emplace_back(p.substr(0, colon));
      p.remove_prefix(std::min(colon + 1, p.size()));
    }
  }
  dirs.emplace_back(SKRIB_GCONV_DIR);
  std::vector<std::string> files;
  for (const std::string& d : dirs) {
    files.push_back(d + "/gconv-modules");
    // With an error code, a folder that does not exist gives an empty listing instead of an
    // exception.
    std::error_code ec;
    std::vector<std::string> conf;
    for (const auto& f : std::filesystem::directory_iterator(d + "/gconv-modules.d", ec))
      if (f.path().extension() == ".conf") conf.push_back(f.path().string());
    // Directory order is unspecified, and the first alias read wins in known_sets, so sorting
    // keeps the result the same from run to run.
    std::sort(conf.begin(), conf.end());
    files.insert(files.end(), conf.begin(), conf.end());
  }
  return files;
}

// Drops the slashes the module lists put after a name: ISO-8859-2// becomes ISO-8859-2.
std::string set_name(std::string word) {
  while (!word.empty() && word.back() == '/') word.pop_back();
  return word;
}

const KnownSets& known_sets() {
  static const KnownSets known = [] {
    KnownSets k;
    // Held back until every file is read, since an alias may come before the module line of its
    // set.
    std::vector<std::pair<std::string, std::string>> alias_lines;
    for (const std::string& file : module_lists()) {
      std::ifstream in(file);
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind, from, to;
        if (!(words >> kind >> from >> to)) continue;
        // INTERNAL is iconv's pivot form, so a module that leads to it marks a set that can be
        // converted from.
        if (kind == "module" && to == "INTERNAL") k.set_of.emplace(set_name(from), set_name(from));
        if (kind == "alias") alias_lines.emplace_back(set_name(from), set_name(to));
      }
    }
    // Latin-1 and ASCII are built into iconv rather than listed.
    for (const char* builtin : {"ISO-8859-1", "ANSI_X3.4-1968"}) k.set_of.emplace(builtin, builtin);
    for (const char* alias : {"LATIN1", "ISO8859-1", "L1", "ASCII", "US-ASCII"})
      alias_lines.emplace_back(
          alias, alias[0] == 'A' || alias[0] == 'U' ? "ANSI_X3.4-1968" : "ISO-8859-1");
    for (const auto& [name, set] : kUsersNames) alias_lines.emplace_back(name, set);
    // An alias whose target is not known by now is dropped, and a name already taken keeps its
    // first meaning. Sets went in first, so each still maps to itself, which code_pages relies on.
    for (const auto& [alias, set] : alias_lines)
      if (k.set_of.count(set) && k.set_of.emplace(alias, set).second)
        k.aliases[set].push_back(alias);
    return k;
  }();
  return known;
}

// The set a name stands for: as iconv reads it, or matched without case and punctuation.
std::optional<std::string> iconv_set(std::string_view name) {
  const KnownSets& k = known_sets();
  const std::string up = upper(name);
  if (const auto it = k.set_of.find(up); it != k.set_of.end()) return it->second;
  const std::string sq = squeezed(name);
  for (const auto& [n, set] : k.set_of)
    if (squeezed(n) == sq) return set;
  // A name iconv reads that its lists do not hold.
  if (iconv_t cd = iconv_open("UTF-32LE", up.c_str()); cd != reinterpret_cast<iconv_t>(-1)) {
    iconv_close(cd);
    return up;
  }
  return std::nullopt;
}

// The encoding of a set, its table built once.
Result<Encoding> encoding_of_set(const std::string& set, std::string_view name) {
  if (set == "ISO-8859-1") return Encoding::Latin1;
  if (set == "IBM437") return Encoding::Cp437;
  if (set == "CP1252") return Encoding::Cp1252;
  static std::mutex m;
  static std::map<std::string, Result<Encoding>> found;
  // Held through the probe, so two threads never probe the same set twice. register_page takes
  // g_mutex inside it; keep that order of locks.
  const std::lock_guard<std::mutex> lock(m);
  if (const auto it = found.find(set); it != found.end()) return it->second;
  Result<Table> t = probe(set);
  Result<Encoding> e = t.ok() ? Result<Encoding>(register_page(lower(name), t.value()))
                              : Result<Encoding>(t.error());
  // Failures are kept too, so listing the code pages again does not probe the rejected sets again.
  found.emplace(set, e);
  return e;
}

// The usable names nearest to `name`, for a message.
std::string closest_names(std::string_view name) {
  const std::string sq = squeezed(name);
  std::vector<std::pair<size_t, std::string>> near;
  for (const CodePageNames& p : code_pages()) {
    // A page ranks by the nearest of its names, so a slip in an alias still leads to its page.
    // Ties stay in name order through the stable sort.
    size_t best = edit_distance(sq, squeezed(p.name));
    for (const std::string& a : p.aliases) best = std::min(best, edit_distance(sq, squeezed(a)));
    near.emplace_back(best, p.name);
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (size_t k = 0; k < near.size() && k < 3; ++k) out += (k ? ", " : "") + near[k].second;
  return out;
}

}  // namespace

Result<Encoding> find_encoding(std::string_view name) {
  const std::string l = lower(name);
  // The built-in names are answered before the system's module lists are read.
  if (l == "latin1") return Encoding::Latin1;
  if (l == "cp1252") return Encoding::Cp1252;
  if (l == "cp437") return Encoding::Cp437;
  const std::string quoted = "\"" + valid_utf8(name) + "\"";
  const std::optional<std::string> set = name.empty() ? std::nullopt : iconv_set(name);
  if (!set)
    return Error{"", quoted + " names no code page; the closest are " + closest_names(name)};
  Result<Encoding> e = encoding_of_set(*set, name);
  if (!e.ok())
    return Error{"", quoted + " (" + *set + ") is no code page of 256 codes: " + e.error().message +
                         "; 'strokefont encodings' lists those there are"};
  return e;
}

std::optional<Encoding> encoding_named(std::string_view name) {
  Result<Encoding> e = find_encoding(name);
  if (!e.ok()) return std::nullopt;
  return e.value();
}

const char* encoding_name(Encoding e) {
  // The pointer lasts as long as the program, because a registered page is neither changed nor
  // freed.
  return page(e).name.c_str();
}

std::vector<CodePageNames> code_pages() {
  const KnownSets& k = known_sets();
  std::vector<CodePageNames> out;
  for (const auto& [name, set] : k.set_of) {
    // Aliases map to another name, so this leaves one entry for each set. The first call probes
    // them all; later ones use the cache.
    if (name != set) continue;
    if (!encoding_of_set(set, name).ok()) continue;
    CodePageNames p{lower(set), {}};
    if (set == "ISO-8859-1") p = {"latin1", {"iso-8859-1"}};
    if (set == "CP1252") p = {"cp1252", {}};
    if (set == "IBM437") p = {"cp437", {"ibm437"}};
    // An alias equal to the shown name is skipped: LATIN1 would repeat latin1.
    if (const auto it = k.aliases.find(set); it != k.aliases.end())
      for (const std::string& a : it->second)
        if (lower(a) != p.name) p.aliases.push_back(lower(a));
    std::sort(p.aliases.begin(), p.aliases.end());
    out.push_back(std::move(p));
  }
  // Sorted again because the map is ordered by iconv's names, and ISO-8859-1 is now latin1.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return out;
}

// The first line that starts with the key wins, matched by case and from its first byte. In
// "Font\nEncoding: cp437\r\n" begin is 5, end is 22 and the name is cp437.
std::optional<EncodingLine> encoding_line(std::string_view text) {
  constexpr std::string_view key = "Encoding:";
  for (size_t at = 0; at < text.size();) {
    const size_t nl = text.find('\n', at);
    const size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string_view line = text.substr(at, end - at);
    // Only the view shrinks; end still covers the line ending, so erasing from begin to end leaves
    // no blank line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (line.substr(0, key.size()) == key) {
      std::string_view name = line.substr(key.size());
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      return EncodingLine{at, end, std::string(name)};
    }
    at = end;
  }
  return std::nullopt;
}

Encoding font_encoding(std::string_view text, std::optional<Encoding> given,
                       std::vector<Says>& notes) {
  const Encoding fallback = given.value_or(Encoding::Latin1);
  const std::optional<EncodingLine> line = encoding_line(text);
  if (!line) return fallback;
  const Result<Encoding> declared = find_encoding(line->name);
  if (!declared.ok()) {
    notes.push_back("the font's Encoding line: " + declared.error().says + "; " +
                    encoding_name(fallback) + " is used");
    return fallback;
  }
  if (!given) return declared.value();
  // Compared by table, not by name, so a line with another name for the same page adds no note.
  if (*given != declared.value())
    notes.push_back("the font says Encoding: " + line->name + "; " +
                    setting("encoding", encoding_name(*given)) + " is used instead");
  return *given;
}

std::string with_encoding_line(std::string_view text, Encoding e, size_t limit) {
  std::string rest(text);
  if (const auto line = encoding_line(text)) {
    rest.erase(line->begin, line->end - line->begin);
    while (!rest.empty() && rest.back() == '\n') rest.pop_back();
  }
  // A text without a line already reads as Latin-1, so none is written.
  if (e == Encoding::Latin1) return rest.substr(0, limit);
  // A line of its own after the text; the whole text when there is none.
  const std::string add = std::string(rest.empty() ? "" : "\n") + "Encoding: " + encoding_name(e);
  if (add.size() >= limit) return rest.substr(0, limit);
  // The text gives way to the line: for cp437 after other text the line takes 16 bytes, so a limit
  // of 40 keeps 24 of the text. When the line would leave no room for text, the test above omits
  // it.
  return rest.substr(0, limit - add.size()) + add;
}

std::optional<char32_t> code_to_char(int code, Encoding e) {
  if (code < 0 || code > 0xff) return std::nullopt;
  const char32_t cp = page(e).chars[static_cast<size_t>(code)];
  if (cp == kNone) return std::nullopt;
  return cp;
}

std::optional<int> char_to_code(char32_t cp, Encoding e) {
  // Answered before the table, since cp437 has symbols at these codes: there both U+0001 and
  // U+263A give code 1.
  if (cp < 0x20) return static_cast<int>(cp);
  const auto& back = page(e).back;
  const auto it = std::lower_bound(back.begin(), back.end(), std::make_pair(cp, uint8_t{0}));
  if (it == back.end() || it->first != cp) return std::nullopt;
  return it->second;
}

bool has_character(int code, Encoding e) {
  const auto cp = code_to_char(code, e);
  // Tests the character, not the code: code 1 is U+0001 in Latin-1 and fails, but U+263A in cp437
  // and passes.
  return cp && *cp >= 0x20 && *cp != 0x7f;
}

std::string code_character_name(int code, Encoding e) {
  const std::optional<char32_t> cp = code_to_char(code, e);
  // A code without a character (a hole of cp1252) shows as its number, as a space does.
  return fontfile::character_name(cp.value_or(U' '), code);
}

std::string codes_text(const std::vector<int>& codes, Encoding e, size_t most) {
  std::string list;
  // With most at 6, nine codes give six names and then "and 3 more".
  for (size_t k = 0; k < codes.size() && k < most; ++k)
    list += (k ? ", " : "") + code_character_name(codes[k], e);
  if (codes.size() > most) list += " and " + std::to_string(codes.size() - most) + " more";
  return list;
}

// The codes are not checked here; the caller passes those for which has_character is false.
std::string left_out_warning(const std::vector<int>& codes, Encoding e, std::string_view form) {
  if (codes.empty()) return {};
  const std::string list = codes_text(codes, e);
  const std::string which = e == Encoding::Latin1 ? "codes below 0x20 and 0x7f have no character"
                                                  : std::string("codes without a character in ") +
                                                        encoding_name(e) + " have none";
  return which + " in " + std::string(form) + "; left out: " + list;
}

bool is_printable(char32_t cp) {
  // The gap from 0x7f to 0xa0 takes out delete, the upper control characters and the no-break
  // space.
  return cp > 0x20 && !(cp >= 0x7f && cp <= 0xa0);
}

std::optional<char32_t> single_char(std::string_view s) {
  const auto c = fontfile::decode_utf8(s);
  // The first character must use up the whole text, so "ab" fails with a length of 1 against 2.
  if (!c || c->length != s.size()) return std::nullopt;
  return c->cp;
}

}  // namespace formats
