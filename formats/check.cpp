#include "formats/check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "fontfile/lines.h"
#include "formats/encoding.h"
#include "formats/json_value.h"
#include "formats/text.h"

namespace formats {

namespace {

std::string printf_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* fmt, ...) {
  char buf[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

// A glyph by its code, with the character the code stands for in the font's code page, as the
// other subcommands name it: "code 'é' (0xe9)", or "code 0x20" as the load's findings name it.
std::string glyph_label(int code, Encoding e) {
  return "code " + code_character_name(code, e);
}

// The FHEADER fields sit behind the first 0x1a byte; without it there are none to check.
void check_fields(const fontfile::LoadedFont& f, std::vector<Finding>& out) {
  if (f.text_end && *f.text_end <= fontfile::kLastTextEnd) {
    const auto fields = static_cast<int64_t>(*f.text_end) + 1;
    if (f.fields.header_size != fontfile::kPrefixSize)
      out.push_back({fields, false,
                     printf_text("header_size: %u, not the 128 bytes of the prefix record",
                                 f.fields.header_size)});
    if (f.fields.font_size != f.file.size())
      out.push_back({fields + 6, false,
                     printf_text("font_size: %u, but the file is %zu bytes long",
                                 f.fields.font_size, f.file.size())});
  }
  // Every picture, layout and export measures by the guide lines: with all three at 0 there is
  // no height to set a text at, and each of them falls back to the glyphs' extent.
  if (f.header.org_to_cap == 0 && f.header.org_to_base == 0 && f.header.org_to_dec == 0)
    out.push_back({0x88, false,
                   "org_to_cap, org_to_base and org_to_dec: all 0; the font gives no cap height, "
                   "base line or descender line to set a text by"});
  const auto cdefs = static_cast<uint16_t>(f.header.cdefs);
  if (cdefs != f.area_pos)
    out.push_back({0x85, false,
                   printf_text("cdefs: 0x%04x, but the stroke area begins at 0x%" PRIx64, cdefs,
                               static_cast<uint64_t>(f.area_pos))});
}

void check_area(const fontfile::LoadedFont& f, std::vector<Finding>& out) {
  for (const fontfile::AreaRun& run : fontfile::unreached_runs(f))
    out.push_back({f.area_pos + static_cast<int64_t>(run.at), false,
                   printf_text("stroke area: %zu %s at offset 0x%04zx that no definition reaches",
                               run.length, run.length == 1 ? "byte" : "bytes", run.at)});
}

void check_glyph(const fontfile::LoadedFont& f, const fontfile::Glyph& g, Encoding e,
                 std::vector<Finding>& out) {
  const int64_t pos = f.area_pos + g.offset;
  const std::string label = glyph_label(g.code, e);
  // A space, plain or no-break, draws nothing by right.
  if (g.strokes.size() == 1 && g.strokes[0].opcode == 0 && g.code != 0x20 && g.code != 0xa0)
    out.push_back({pos, false, label + ": defined, but its only stroke is the end word"});
  for (const fontfile::STROKE& s : g.strokes) {
    if (s.opcode == 1) continue;
    if (s.opcode == 3)
      out.push_back(
          {pos, false, label + ": the definition begins with \"Line To\", drawn from the origin"});
    break;
  }
  int lo = 0, hi = 0;
  bool any = false;
  for (const auto& line : fontfile::glyph_lines(g.strokes))
    for (const fontfile::Point& p : line) {
      lo = any ? std::min(lo, p.x) : p.x;
      hi = any ? std::max(hi, p.x) : p.x;
      any = true;
    }
  if (any && (lo < 0 || hi > g.width))
    out.push_back({pos, false,
                   label + printf_text(": the strokes reach X %d..%d, outside the width %d", lo, hi,
                                       g.width)});
}

// The code page the prefix text's Encoding line names, which every subcommand maps the codes by.
void check_encoding(const fontfile::LoadedFont& f, std::vector<Finding>& out) {
  const std::string text = f.text_bytes();
  const auto line = encoding_line(text);
  if (!line) return;
  const Result<Encoding> e = find_encoding(line->name);
  if (e.ok()) return;
  out.push_back({static_cast<int64_t>(line->begin), false,
                 "the prefix text's Encoding line: " + e.error().message +
                     "; the codes are read as Latin-1"});
}

}  // namespace

std::vector<Finding> check_font(const fontfile::LoadedFont& f) {
  std::vector<Finding> out;
  for (const auto& b : f.breaks) out.push_back({b.pos, true, b.text});
  check_fields(f, out);
  check_area(f, out);
  check_encoding(f, out);
  // The codes are named by the code page the font names; a line that names none is a finding of
  // its own (above), and the codes are then Latin-1's.
  std::vector<Says> unused;
  const Encoding e = font_encoding(f.text_bytes(), std::nullopt, unused);
  for (const auto& g : f.glyphs) check_glyph(f, g, e, out);
  std::stable_sort(out.begin(), out.end(),
                   [](const Finding& a, const Finding& b) { return a.pos < b.pos; });
  return out;
}

namespace {

std::string summary(size_t errors, size_t warnings) {
  return printf_text(
      "%s; %zu %s, %zu %s", errors ? "outside the format's limits" : "within the format's limits",
      errors, errors == 1 ? "error" : "errors", warnings, warnings == 1 ? "warning" : "warnings");
}

}  // namespace

size_t error_count(const std::vector<Finding>& findings) {
  return static_cast<size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.is_error; }));
}

std::string findings_text(const std::string& file, const std::vector<Finding>& all) {
  const size_t errors = error_count(all);
  std::string text;
  for (const Finding& f : all)
    text += file + printf_text(":0x%" PRIx64 ": ", static_cast<uint64_t>(f.pos)) +
            (f.is_error ? "error: " : "warning: ") + f.text + "\n";
  return text + file + ": " + summary(errors, all.size() - errors) + "\n";
}

namespace {

// A file name as JSON text can hold it: a name need not be UTF-8, a JSON string must.
Json findings_value(const std::string& file, const std::vector<Finding>& all) {
  const size_t errors = error_count(all);
  Json list = Json::array();
  for (const Finding& f : all)
    list.push_back(
        {{"position", f.pos}, {"severity", f.is_error ? "error" : "warning"}, {"text", f.text}});
  return {{"file", valid_utf8(file)},
          {"within_limits", errors == 0},
          {"errors", errors},
          {"warnings", all.size() - errors},
          {"diagnostics", list}};
}

}  // namespace

std::string findings_json(const std::string& file, const std::vector<Finding>& all) {
  return findings_value(file, all).dump(2) + "\n";
}

std::string findings_json(const std::vector<FileFindings>& files) {
  Json list = Json::array();
  for (const FileFindings& f : files)
    list.push_back(f.findings ? findings_value(f.file, *f.findings)
                              : Json{{"file", valid_utf8(f.file)}, {"error", valid_utf8(f.error)}});
  return list.dump(2) + "\n";
}

std::string findings_total(const std::vector<FileFindings>& files) {
  size_t within = 0, outside = 0, unread = 0, errors = 0, warnings = 0;
  for (const FileFindings& f : files) {
    if (!f.findings) {
      ++unread;
      continue;
    }
    const size_t e = error_count(*f.findings);
    (e ? outside : within) += 1;
    errors += e;
    warnings += f.findings->size() - e;
  }
  std::string text = printf_text("%zu fonts: %zu within the format's limits, %zu outside them",
                                 files.size(), within, outside);
  if (unread) text += printf_text(", %zu not checked", unread);
  return text + printf_text("; %zu %s, %zu %s\n", errors, errors == 1 ? "error" : "errors",
                            warnings, warnings == 1 ? "warning" : "warnings");
}

}  // namespace formats
