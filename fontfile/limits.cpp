/*
 * Turns each way a font breaks the format's limits into a file position and a finished message.
 * The checks work on values that the reading steps have already produced; they keep no state and
 * change nothing, so a caller may run each as soon as its inputs are known. No value, or an empty
 * vector, means that the limit holds. Saying the long-definition message just once is left to the
 * caller.
 */
#include "fontfile/limits.h"

#include <inttypes.h>

#include <cstdarg>
#include <cstdio>

namespace fontfile {

namespace {

constexpr int64_t kPrefixPos = 0x00;
// Counted from the start of the file: the prefix record fills the first 128 bytes, so this is one
// byte into the header record.
constexpr int64_t kNchrsPos = 0x81;
constexpr int64_t kFirstPos = 0x84;

// The attribute has the compiler check the arguments against the format: fmt is parameter 2 and
// the values start at 3.
LimitBreak at(int64_t pos, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
LimitBreak at(int64_t pos, const char* fmt, ...) {
  // A longer message would be cut at 255 characters, not overrun the buffer.
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return LimitBreak{pos, text};
}

const char* strokes_word(size_t count) {
  return count == 1 ? "stroke" : "strokes";
}

// What became of a definition cut by the end of the file: all of it listed, or, when it runs on
// past what is kept, how much of it.
std::string listed_up_to_end(size_t count, size_t listed) {
  // A count of 40000 with 32767 listed gives "40000 strokes up to there, the first 32767 listed".
  char text[96];
  if (listed >= count)
    std::snprintf(text, sizeof text, "listed up to there, %zu %s", count, strokes_word(count));
  else
    std::snprintf(text, sizeof text, "%zu strokes up to there, the first %zu listed", count,
                  listed);
  return text;
}

}  // namespace

std::optional<LimitBreak> prefix_limit(const PrefixParts& p) {
  // Tested first, because fields_inside is false without a mark too, and the next branch
  // dereferences text_end.
  if (!p.text_end)
    return at(kPrefixPos,
              "prefix record: no 0x1a byte ends the text; the FHEADER fields are read as 0");
  if (!p.fields_inside())
    return at(static_cast<int64_t>(*p.text_end),
              "prefix record: the first 0x1a byte is at index %zu, behind index %zu; the FHEADER "
              "fields past the record are read as 0",
              *p.text_end, kLastTextEnd);
  return std::nullopt;
}

std::vector<LimitBreak> code_range_limits(const HEADER& h, const CodeRange& r) {
  std::vector<LimitBreak> out;
  // A negative nchrs makes in_file 0 and last_chr equal to first, so the overrun below is then 0
  // and is not reported as well.
  if (r.nchrs_negative)
    out.push_back(
        at(kNchrsPos, "nchrs: %d is negative; the font is read as having no characters", h.nchrs));
  if (r.past_last_code() > 0)
    out.push_back(at(kNchrsPos,
                     "nchrs: %d codes from 0x%02x run past code 0xff by %d; their table entries "
                     "are read and not listed",
                     r.in_file, r.first, r.past_last_code()));
  if (r.first_above_7f)
    out.push_back(at(kFirstPos,
                     "first: 0x%02x is above 0x7f; the codes are counted from 0x%02x unsigned",
                     r.first, r.first));
  return out;
}

std::optional<LimitBreak> file_length_limit(int64_t length) {
  // 65535 bytes still pass; 65536 is the first length reported.
  if (length <= kMaxFileLength) return std::nullopt;
  return at(kMaxFileLength + 1,
            "file: %" PRId64
            " bytes long, 65536 or more; the stroke area is loaded whole, but "
            "offsets reach only its first 65536 bytes",
            length);
}

std::optional<LimitBreak> definition_limit(int code, int64_t current, size_t loaded,
                                           uint16_t offset, DefinitionEnd how, size_t count,
                                           size_t listed) {
  // Offsets count from the start of the stroke area, so adding the area's position gives a file
  // position.
  const int64_t pos = current + offset;
  const auto end = static_cast<uint64_t>(current + static_cast<int64_t>(loaded));
  switch (how) {
    case DefinitionEnd::EndWord:
      return std::nullopt;
    case DefinitionEnd::OffsetPast:
      return at(pos,
                "code 0x%02x: definition at offset 0x%04x lies at or past the end of the file at "
                "0x%" PRIx64 "; no strokes listed",
                code, offset, end);
    case DefinitionEnd::NoEndWord:
      return at(pos,
                "code 0x%02x: definition has no end word before the end of the file at 0x%" PRIx64
                "; %s",
                code, end, listed_up_to_end(count, listed).c_str());
    case DefinitionEnd::CutWord:
      return at(pos,
                "code 0x%02x: definition runs into a word that the end of the file at 0x%" PRIx64
                " cuts in half; %s",
                code, end, listed_up_to_end(count, listed).c_str());
  }
  return std::nullopt;
}

LimitBreak long_definition_limit(int code, int64_t pos, size_t kept) {
  return at(pos,
            "code 0x%02x: definition runs on past %zu strokes, more than one within the limits "
            "can hold; it and every such definition after it are listed only that far",
            code, kept);
}

bool is_listed(const FontTables& t, const CodeRange& r, int code) {
  // Offset 0 is the very start of the stroke area. It counts as a definition for the first code,
  // while for another code it means that there is none.
  return code == r.first || t.Offset[static_cast<size_t>(code)] != 0;
}

}  // namespace fontfile
