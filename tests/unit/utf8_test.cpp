// The one UTF-8 decoder: what is a character and what is not, the same wherever text is read,
// and how messages name a character.
#include <gtest/gtest.h>

#include <string>

#include "draw/layout.h"
#include "fontfile/files.h"
#include "fontfile/load.h"
#include "fontfile/utf8.h"
#include "formats/encoding.h"
#include "formats/text.h"

namespace {

// Zero can serve as the mark for "not a character" because no case stands for the character NUL;
// overlong_nul is a refused form of it.
struct Case {
  const char* name;
  std::string bytes;
  char32_t cp;  // 0: not a character
};

// The refused forms carry values that a careless decoder would accept: the overlong two, three and
// four byte forms all work out to 0x41, the surrogate to U+D800, and past_10ffff to 0x110000, one
// above the highest character.
const Case kCases[] = {
    {"ascii", "A", U'A'},
    {"two_bytes", "\xc3\x9c", U'\u00dc'},
    {"three_bytes", "\xe2\x82\xac", U'\u20ac'},
    {"four_bytes", "\xf0\x9f\x98\x80", U'\U0001f600'},
    {"highest", "\xf4\x8f\xbf\xbf", U'\U0010ffff'},
    {"overlong_two", "\xc1\x81", 0},
    {"overlong_three", "\xe0\x81\x81", 0},
    {"overlong_four", "\xf0\x80\x81\x81", 0},
    {"overlong_nul", "\xc0\x80", 0},
    {"surrogate", "\xed\xa0\x80", 0},
    {"past_10ffff", "\xf4\x90\x80\x80", 0},
    {"cut_short", "\xe2\x82", 0},
    {"continuation_first", "\x81", 0},
    {"not_a_start", "\xff", 0},
};

TEST(Utf8, EveryReaderTakesTheSameCharactersAndRefusesTheSameForms) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto decoded = fontfile::decode_utf8(c.bytes);
    EXPECT_EQ(decoded.has_value(), c.cp != 0);
    EXPECT_EQ(fontfile::is_utf8(c.bytes), c.cp != 0);
    EXPECT_EQ(formats::single_char(c.bytes), c.cp ? std::optional<char32_t>(c.cp) : std::nullopt);
    EXPECT_EQ(formats::utf8_char_length(c.bytes), c.cp ? c.bytes.size() : 0u);
    // Being valid is not enough here: the result must fit a one-byte code, so U+00DC converts
    // while U+20AC is refused.
    EXPECT_EQ(formats::utf8_to_bytes(c.bytes).has_value(), c.cp != 0 && c.cp <= 0xff);
    if (c.cp) {
      EXPECT_EQ(decoded->cp, c.cp);
      EXPECT_EQ(fontfile::utf8_of(c.cp), c.bytes) << "the encoder makes the shortest form";
    } else {
      // The argument is a set of three bytes, those of U+FFFD, so npos means that none of the
      // bytes of the bad form got through.
      EXPECT_EQ(formats::valid_utf8(c.bytes).find_first_not_of("\xef\xbf\xbd"), std::string::npos)
          << "each byte of a form that is no character is shown as U+FFFD";
    }
  }
}

// An overlong 'A' set as text is its two bytes, each the code of its own number, never a
// second 'A'.
TEST(Utf8, TextSetsAnOverlongFormAsItsBytesNotAsTheCharacter) {
  const auto bytes = fontfile::read_file(SAMPLE_FONT);
  ASSERT_TRUE(bytes.ok());
  const auto font = fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
  const draw::TextLayout t = draw::layout_text(font, "A\xc1\x81");
  ASSERT_EQ(t.lines.size(), 1u);
  std::vector<int> codes;
  for (const draw::PlacedGlyph& g : t.lines[0].glyphs) codes.push_back(g.code);
  // A decoder that let the overlong form pass would give 'A' twice, two codes instead of three.
  EXPECT_EQ(codes, (std::vector<int>{'A', 0xc1, 0x81}));
}

// A visible character is quoted and followed by its number; spaces and controls get the number
// alone. Numbers up to 0xff have two hex digits after 0x, larger ones the U+ form.
TEST(Utf8, MessagesNameACharacterByItselfAndItsNumber) {
  const std::pair<char32_t, const char*> names[] = {
      {U'A', "'A' (0x41)"},
      {U'\u00dc', "'\xc3\x9c' (0xdc)"},
      {U'\u20ac', "'\xe2\x82\xac' (U+20AC)"},
      {U' ', "0x20"},
      {U'\n', "0x0a"},
      {U'\u00a0', "0xa0"},
      {U'\u2028', "U+2028"},
  };
  for (const auto& [cp, name] : names) EXPECT_EQ(fontfile::character_name(cp), name);
}

}  // namespace
