/*
 * Sorts a file into a kind by testing its leading bytes in a fixed order, the first match winning.
 * Fixed signatures come first, then data holding binary bytes is either a stroked font or unknown,
 * and what remains is tried as XML, CAD font, JSON and Hershey text. The order matters, since a
 * later test would also accept some input that an earlier one claims. The kind then keys two
 * lookups, one for the words a message uses and one for the command that reads it.
 */
#include "formats/file_kind.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "fontfile/records.h"

namespace formats {

namespace {

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Text forms never hold NUL or the 0x1a byte that ends a font's prefix text.
bool looks_like_text(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, fontfile::kPrefixSize);
  return head.find('\0') == std::string_view::npos && head.find('\x1a') == std::string_view::npos;
}

std::string_view skip_bom_and_spaces(std::string_view bytes) {
  if (starts_with(bytes, "\xef\xbb\xbf")) bytes.remove_prefix(3);
  while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front())))
    bytes.remove_prefix(1);
  return bytes;
}

// The root element of an XML text, past its declaration, comments and doctype: "svg", perhaps
// with a namespace prefix, or another.
bool xml_root_is_svg(std::string_view text) {
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    // A '<' that opens a declaration, comment or doctype is passed over; so is one that ends the
    // bytes, after which the search finds no more and the answer is false.
    if (rest.empty() || rest[0] == '?' || rest[0] == '!') continue;
    const std::string_view name = rest.substr(0, rest.find_first_of(" \t\r\n/>"));
    // More than 4 characters are asked for so that ":svg" alone, with no prefix before the colon,
    // fails while "s:svg" passes.
    return name == "svg" || (name.size() > 4 && name.substr(name.size() - 4) == ":svg");
  }
  return false;
}

// A Hershey glyph line: a glyph number in 5 columns, a vertex count in 3, then the left and right
// margins and the vertices as letters from ' ' up.
bool hershey_line(std::string_view line) {
  // 5 + 3 columns and the two margins make 10, the length of a line without vertices; the fixed
  // offsets below rely on it.
  if (line.size() < 10) return false;
  auto number_field = [&](size_t at, size_t n) {
    const std::string_view f = line.substr(at, n);
    // Blanks may lead but not follow: "   12" passes, "12   " and an all-blank field fail.
    const size_t digit = f.find_first_not_of(' ');
    return digit != std::string_view::npos &&
           std::all_of(f.begin() + static_cast<std::ptrdiff_t>(digit), f.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  return number_field(0, 5) && number_field(5, 3) &&
         std::all_of(line.begin() + 8, line.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// A CAD stroke font's header line, "# Format: LibreCAD Font 1" or "# Format: QCad II Font".
// Without one, a first glyph header: "[0041] A", "[#0041]" or "[A] 3", which no JSON text is.
FileKind cad_format_line(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  if (starts_with(text, "[")) {
    // The search starts at index 2 so that a header for the glyph ']' works: "[]] 3" gives "]" as
    // the inside, not an empty one.
    const size_t close = text.size() > 2 ? text.find(']', 2) : std::string_view::npos;
    if (close == std::string_view::npos) return FileKind::Unknown;
    std::string_view inside = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (starts_with(inside, "#")) inside.remove_prefix(1);
    const auto all = [](std::string_view s, int (*is)(int)) {
      return !s.empty() && std::all_of(s.begin(), s.end(),
                                       [is](char c) { return is(static_cast<unsigned char>(c)); });
    };
    // Tested before the other form, so "[0041] 3" is Lff although its 4 characters followed by a
    // number would also pass as Cxf.
    if (inside.size() >= 4 && inside.size() <= 6 && all(inside, isxdigit)) return FileKind::Lff;
    if (inside.size() <= 4 && starts_with(rest, " ") && all(rest.substr(1), isdigit))
      return FileKind::Cxf;
    return FileKind::Unknown;
  }
  if (!starts_with(text, "#")) return FileKind::Unknown;
  if (text.find("Format:") == std::string_view::npos) return FileKind::Unknown;
  if (text.find("LibreCAD") != std::string_view::npos) return FileKind::Lff;
  if (text.find("QCad") != std::string_view::npos) return FileKind::Cxf;
  return FileKind::Unknown;
}

}  // namespace

FileKind file_kind(std::string_view bytes) {
  // This has to precede the text test: the signature holds 0x1a, which would send a PNG to the
  // stroked font branch.
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return FileKind::Png;
  if (starts_with(bytes, "%PDF-")) return FileKind::Pdf;
  // An archive with no entries starts with its end record, PK 05 06.
  if (starts_with(bytes, "PK\x03\x04") || starts_with(bytes, "PK\x05\x06")) return FileKind::Zip;
  if (!looks_like_text(bytes)) {
    const std::string_view head = bytes.substr(0, fontfile::kLastTextEnd + 1);
    return bytes.size() >= fontfile::kPrefixSize + fontfile::kHeaderSize &&
                   head.find('\x1a') != std::string_view::npos
               ? FileKind::StrokedFont
               : FileKind::Unknown;
  }
  const std::string_view text = skip_bom_and_spaces(bytes);
  if (starts_with(text, "<")) return xml_root_is_svg(text) ? FileKind::Svg : FileKind::Xml;
  // Goes before JSON, as both may open with '['.
  if (const FileKind cad = cad_format_line(text); cad != FileKind::Unknown) return cad;
  if (starts_with(text, "{") || starts_with(text, "[")) return FileKind::Json;
  // Takes the bytes as they came, because leading blanks are part of the columns: "    1  9MW" has
  // its 10 characters, but with the blanks skipped it would have 6 and be refused.
  const size_t end = bytes.find_first_of("\r\n");
  if (hershey_line(bytes.substr(0, end))) return FileKind::Hershey;
  return FileKind::Unknown;
}

const char* file_kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::StrokedFont:
      return "a stroked font file (.skf)";
    case FileKind::Png:
      return "a PNG picture";
    case FileKind::Pdf:
      return "a PDF document";
    case FileKind::Zip:
      return "a zip archive";
    case FileKind::Svg:
      return "an SVG file";
    case FileKind::Xml:
      return "an XML file";
    case FileKind::Json:
      return "a JSON file";
    case FileKind::Hershey:
      return "a Hershey glyph file";
    case FileKind::Lff:
      return "an LFF font";
    case FileKind::Cxf:
      return "a CXF font";
    case FileKind::Unknown:
      break;
  }
  return "a file of unknown kind";
}

Reader reader_of(FileKind kind) {
  switch (kind) {
    case FileKind::StrokedFont:
      return {"export", nullptr};
    case FileKind::Json:
      return {"compile", "Font.from_json(text)"};
    case FileKind::Svg:
      return {"import-svg", "Font.import_svg(text)"};
    case FileKind::Hershey:
      return {"import-hershey", "Font.import_hershey(text)"};
    case FileKind::Lff:
      return {"import-lff", "Font.import_lff(text)"};
    case FileKind::Cxf:
      return {"import-cxf", "Font.import_cxf(text)"};
    // Png, Pdf, Zip, Xml and Unknown end here with both pointers null, so a caller has to test
    // them before use.
    default:
      return {};
  }
}

}  // namespace formats
