// The limits of the format, checked in one place.
//
// A file outside them still reads (nothing is read outside the data), but what the reader made
// of it is a guess; each way a file breaks a limit is described once here, by its file position
// and a text that says what is wrong and what was made of it. The dump's warnings and the
// companion's checks both take their lines from these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/font.h"
#include "fontfile/strokes.h"

namespace fontfile {

// A definition within the limits has at most this many words (the file is shorter than 64 KB).
// One outside them, which can run to the end of a far longer file, is kept (and listed) only this
// far, so that a hostile file of 256 such codes takes memory by the file's length, not by that
// times 256.
inline constexpr size_t kMaxKeptStrokes = 32767;

struct LimitBreak {
  int64_t pos = 0;   // the file position the text is about
  std::string text;  // "prefix record: no 0x1a byte ends the text; ..."
  friend bool operator==(const LimitBreak&, const LimitBreak&) = default;
};

// The prefix text has no 0x1a byte, or it lies where FHEADER does not fit behind it.
std::optional<LimitBreak> prefix_limit(const PrefixParts& p);
// A negative nchrs, a range that runs past code 0xff, a first code above 0x7f, in that order.
std::vector<LimitBreak> code_range_limits(const HEADER& h, const CodeRange& r);
// A file too long for 16-bit offsets and buffer sizes.
std::optional<LimitBreak> file_length_limit(int64_t length);
// A listed definition that does not end at an end word inside the stroke area. `current` is the
// area's file position, `loaded` its length, `count` the strokes the definition has up to the
// end of the file and `listed` those of them that were listed (fewer when it runs on past
// kMaxKeptStrokes).
std::optional<LimitBreak> definition_limit(int code, int64_t current, size_t loaded,
                                           uint16_t offset, DefinitionEnd how, size_t count,
                                           size_t listed);

// A definition of more words than one within the limits can hold (it runs on in a file of
// 64 KB or more), listed only as far as such a one could reach; said once, at the first.
LimitBreak long_definition_limit(int code, int64_t pos, size_t kept);

// The codes that are listed and decoded: the first code always, every other one whose offset is
// not 0.
bool is_listed(const FontTables& t, const CodeRange& r, int code);

}  // namespace fontfile
