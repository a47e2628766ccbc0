/*
 * Turns a character into a name by picking one of four tables by range and indexing it with the
 * code less the first code of that range. ASCII letters lie between those ranges and name
 * themselves, and a code outside them all is spelled in hex. The tables carry no codes of their
 * own, so an entry's place is its meaning: adding or dropping one renames the characters after it,
 * and a table left short lets the index run past its end.
 */
#include "formats/glyph_names.h"

#include <cctype>
#include <cstdio>

namespace formats {

namespace {

// 33 entries for U+0020 to U+0040 in code order. The comma, 0x2c, is entry 0x2c - 0x20 = 12.
const char* const kAscii[] = {
    "space",       "exclam",    "quotedbl",   "numbersign", "dollar", "percent", "ampersand",
    "quotesingle", "parenleft", "parenright", "asterisk",   "plus",   "comma",   "hyphen",
    "period",      "slash",     "zero",       "one",        "two",    "three",   "four",
    "five",        "six",       "seven",      "eight",      "nine",   "colon",   "semicolon",
    "less",        "equal",     "greater",    "question",   "at"};
// The 6 characters between 'Z' and 'a', U+005B to U+0060. This array's name and the next one's
// differ just in the case of the last letter, so swapping them still compiles, but gives wrong
// names or a read past the end of the shorter one.
const char* const kAsciiAfterZ[] = {"bracketleft", "backslash",  "bracketright",
                                    "asciicircum", "underscore", "grave"};
// The 4 characters after 'z', U+007B to U+007E; U+007F has no entry and gets the hex form
// "uni007F".
const char* const kAsciiAfterz[] = {"braceleft", "bar", "braceright", "asciitilde"};
// 96 entries for U+00A0 to U+00FF; eacute, 0xe9, is entry 73. The no-break space and the soft
// hyphen hold their places with names in the form of the hex fallback, so the entries after them
// keep their index.
const char* const kLatin1[] = {"uni00A0",
                               "exclamdown",
                               "cent",
                               "sterling",
                               "currency",
                               "yen",
                               "brokenbar",
                               "section",
                               "dieresis",
                               "copyright",
                               "ordfeminine",
                               "guillemotleft",
                               "logicalnot",
                               "uni00AD",
                               "registered",
                               "macron",
                               "degree",
                               "plusminus",
                               "twosuperior",
                               "threesuperior",
                               "acute",
                               "mu",
                               "paragraph",
                               "periodcentered",
                               "cedilla",
                               "onesuperior",
                               "ordmasculine",
                               "guillemotright",
                               "onequarter",
                               "onehalf",
                               "threequarters",
                               "questiondown",
                               "Agrave",
                               "Aacute",
                               "Acircumflex",
                               "Atilde",
                               "Adieresis",
                               "Aring",
                               "AE",
                               "Ccedilla",
                               "Egrave",
                               "Eacute",
                               "Ecircumflex",
                               "Edieresis",
                               "Igrave",
                               "Iacute",
                               "Icircumflex",
                               "Idieresis",
                               "Eth",
                               "Ntilde",
                               "Ograve",
                               "Oacute",
                               "Ocircumflex",
                               "Otilde",
                               "Odieresis",
                               "multiply",
                               "Oslash",
                               "Ugrave",
                               "Uacute",
                               "Ucircumflex",
                               "Udieresis",
                               "Yacute",
                               "Thorn",
                               "germandbls",
                               "agrave",
                               "aacute",
                               "acircumflex",
                               "atilde",
                               "adieresis",
                               "aring",
                               "ae",
                               "ccedilla",
                               "egrave",
                               "eacute",
                               "ecircumflex",
                               "edieresis",
                               "igrave",
                               "iacute",
                               "icircumflex",
                               "idieresis",
                               "eth",
                               "ntilde",
                               "ograve",
                               "oacute",
                               "ocircumflex",
                               "otilde",
                               "odieresis",
                               "divide",
                               "oslash",
                               "ugrave",
                               "uacute",
                               "ucircumflex",
                               "udieresis",
                               "yacute",
                               "thorn",
                               "ydieresis"};

}  // namespace

std::string glyph_name(char32_t cp) {
  const auto code = static_cast<unsigned>(cp);
  // The bound comes first because isalpha is defined just for EOF and values an unsigned char can
  // hold; it also keeps a locale from counting codes above ASCII as letters. Without this step 'A'
  // would come out as "uni0041", since no table covers it.
  if (code < 0x80 && std::isalpha(static_cast<int>(code)))
    return std::string(1, static_cast<char>(code));
  // The bounds match the table's length: 0x40 - 0x20 = 32 is its last index. Range and table have
  // to change together, here and in the three tests below.
  if (code >= 0x20 && code <= 0x40) return kAscii[code - 0x20];
  if (code >= 0x5b && code <= 0x60) return kAsciiAfterZ[code - 0x5b];
  if (code >= 0x7b && code <= 0x7e) return kAsciiAfterz[code - 0x7b];
  if (code >= 0xa0 && code <= 0xff) return kLatin1[code - 0xa0];
  char buf[16];
  // Pads to at least 4 digits and lets longer codes run on: 0x0a gives "uni000A", 0x1f600 gives
  // "uni1F600". With 8 digits, "uni" and the closing NUL take 12 of the 16 bytes.
  std::snprintf(buf, sizeof buf, "uni%04X", code);
  return buf;
}

}  // namespace formats
