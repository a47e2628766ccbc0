// What a file is, told by its first bytes: so that a command given the wrong kind of file can say
// what it was given instead of reading it as a font and drawing nonsense.
#pragma once

#include <string_view>

namespace formats {

enum class FileKind { Unknown, StrokedFont, Png, Pdf, Zip, Svg, Xml, Json, Hershey, Lff, Cxf };

// The kind the bytes (the start of a file is enough: 512 bytes) plainly belong to; Unknown when
// nothing marks them. A stroked font is told by the 0x1a byte that ends its prefix text, which no
// text form holds.
FileKind file_kind(std::string_view first_bytes);

// "a PNG picture", "a JSON file", ...: the words of "FILE is a PNG picture, not ...".
const char* file_kind_name(FileKind kind);

// What reads a kind of file, as each front end calls it: the subcommand ("import-svg") and the
// Python module's function ("Font.import_svg(text)"); nullptr where that front end has none.
struct Reader {
  const char* subcommand = nullptr;
  const char* python = nullptr;
};
Reader reader_of(FileKind kind);

}  // namespace formats
