#include "dump/report.h"

#include <inttypes.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "dump/format.h"
#include "dump/listing.h"
#include "fontfile/limits.h"
#include "fontfile/strokes.h"

namespace dump {

using fontfile::CodeRange;
using fontfile::DefinitionEnd;
using fontfile::FontTables;

namespace {

// Warnings about a file outside the limits of the format: one line each, naming the file
// position, what is wrong there and what the report made of it.
class Warnings {
 public:
  Warnings(ReportStream& err, std::string_view file) : err_(err), file_(file) {}

  void add(const std::optional<fontfile::LimitBreak>& b) {
    if (b) add(*b);
  }
  void add(const fontfile::LimitBreak& b) {
    err_.put("skrib: warning: ");
    err_.put(file_);
    err_.format(" at 0x%" PRIx64 ": ", static_cast<uint64_t>(b.pos));
    err_.put(b.text);
    err_.put('\n');
    err_.flush();
    ++count_;
  }
  bool any() const { return count_ > 0; }

 private:
  ReportStream& err_;
  std::string_view file_;
  int count_ = 0;
};

// "%-.4s": up to four bytes of a name, ending early at a 0 byte.
template <typename Byte, size_t N>
void put_name(ReportStream& out, const std::array<Byte, N>& name) {
  for (Byte b : name) {
    if (b == 0) break;
    out.put(static_cast<char>(b));
  }
}

void write_prefix_section(const DumpStreams& s, FontTables& t, Warnings& warn, int64_t base) {
  fontfile::read_prefix(s.ffile, t);
  s.out.format("Prefix Record   File Base: %" PRIx64 "\n\n", static_cast<uint64_t>(base));
  const fontfile::PrefixParts p = fontfile::split_prefix(t);
  warn.add(fontfile::prefix_limit(p));
  const fontfile::FHEADER& f = p.fields;
  s.out.put("Text:\n\n");
  s.out.put(p.text);
  s.out.put('\n');
  dvalue(s.OFile, "Prefix Size", f.header_size);
  s.out.put("Prefix Name: ");
  put_name(s.out, f.font_name);
  s.out.put('\n');
  dvalue(s.OFile, "Font Size", f.font_size);
  s.out.format("Revision:    %d.%d\n", f.font_major, f.font_minor);
  s.out.format("VRX Version: %d.%d\n", f.min_major, f.min_minor);
}

void write_header_section(const DumpStreams& s, FontTables& t, int64_t base) {
  fontfile::read_header(s.ffile, t);
  const fontfile::HEADER& h = t.Header;
  s.out.format("\nHeader Record   File Base: %" PRIx64 "\n\n", static_cast<uint64_t>(base));
  s.out.put("Signature:    ");
  s.out.put(static_cast<char>(h.sig));
  s.out.put('\n');
  s.out.format("# Characters: %d.\n", h.nchrs);
  // Widened with its sign to 16 bits: a byte of 0x80 or more shows as ff80 to ffff.
  s.out.format("First Char:   %02x\n", static_cast<uint16_t>(int16_t{h.first}));
  s.out.format("Definition Offset:   %04x\n", static_cast<uint16_t>(h.cdefs));
  s.out.format("Scanable Font:       %s\n", h.scan_flag != 0 ? "Yes" : "No");
  s.out.format("Origin to Cap  Height: %d\n", h.org_to_cap);
  s.out.format("Origin to Base Height: %d\n", h.org_to_base);
  s.out.format("Origin to Dec  Height: %d\n", h.org_to_dec);
  s.out.put("Header Name: ");
  put_name(s.out, h.fntname);
  s.out.put("\n\n");
}

void write_offset_section(const DumpStreams& s, FontTables& t, const CodeRange& r, int64_t base) {
  fontfile::read_offsets(s.ffile, t, r);
  s.out.format("Offset Table    File Base: %" PRIx64 "\n", static_cast<uint64_t>(base));
  for (int i = r.first; i < r.last_chr; ++i) {
    if (i % 4 == 1) s.out.put('\n');
    char* dst = s.out.reserve(kOffsetEntryMax);
    s.out.commit(format_offset_entry(dst, static_cast<uint8_t>(i),
                                     static_cast<uint16_t>(t.Offset[static_cast<size_t>(i)])));
  }
}

// The first code always, every other code with a non-zero offset.
std::vector<int> listed_codes(const FontTables& t, const CodeRange& range) {
  std::vector<int> codes;
  for (int i = range.first; i < range.last_chr; ++i)
    if (fontfile::is_listed(t, range, i)) codes.push_back(i);
  return codes;
}

// A listing of many lines, up to some 400 MB, is made by threads of their own while this one
// unpacks the characters ahead of them: written into a file, two workers take 0.80 to 0.86 of
// the wall time of one thread on the costliest font. They start once kLinesInTurn stroke lines
// (some 25 MB) have been made in turn: on a listing of 390,000 lines they took as long as one
// thread, and on a Hershey font of 6,000 lines 1.4 to 1.9 times as long (bench/threads.sh).
constexpr size_t kLinesInTurn = size_t{1} << 19;

struct ListingWorkers {
  unsigned count = 0;
  size_t lines_in_turn = 0;
};

ListingWorkers listing_workers(const DumpStreams& s) {
  if (s.listing_workers) return {*s.listing_workers, 0};
  const unsigned cpus = std::thread::hardware_concurrency();
  if (cpus < 2) return {};
  return {std::min(2u, cpus - 1), kLinesInTurn};
}

}  // namespace

void dvalue(ReportStream& OFile, const char* str, uint16_t value) {
  OFile.format("%-50s  %04xh  (%6u. )\n", str, value, value);
}

int dump_font(const DumpStreams& s, FontTables& t) {
  t = FontTables{};
  Warnings warn(s.err, s.font_path);

  write_prefix_section(s, t, warn, s.ffile.tell());
  write_header_section(s, t, s.ffile.tell());
  const CodeRange range = fontfile::code_range(t.Header);
  for (const auto& b : fontfile::code_range_limits(t.Header, range)) warn.add(b);
  write_offset_section(s, t, range, s.ffile.tell());
  const int64_t base = s.ffile.tell();
  fontfile::read_widths(s.ffile, t, range);

  const fontfile::AreaLoad area = fontfile::load_stroke_area(s.ffile, t);
  if (!area.allocated) {
    s.err.put("Lumivex: Not Enough Memory to load Font.\n\n");
    return kStatusFailure;
  }
  warn.add(fontfile::file_length_limit(area.length));
  s.out.format("\n\nWidth Table File Base:  %" PRIx64 "\n", static_cast<uint64_t>(base));
  s.out.format("Stroke Table File Base: %" PRIx64 "\n", static_cast<uint64_t>(area.current));
  s.out.put("\n\nStroke Information\n\n");

  const ListingWorkers workers = listing_workers(s);
  Listing listing(s.out, workers.count, workers.lines_in_turn);
  // Outside the limits, definitions can run to the end of a long file, each of them: a listed
  // character's stroke array is then released once its lines are written, before the next one
  // is allocated, so that memory stays within a few times the file's length. Within the limits
  // every array is kept to the end.
  struct Written {
    size_t code, jobs;
  };
  std::optional<Written> release;
  const bool long_file = fontfile::file_length_limit(area.length).has_value();
  bool said_long = false;
  for (const int i : listed_codes(t, range)) {
    const auto code = static_cast<size_t>(i);
    if (release) {
      listing.wait_written(release->jobs);
      t.Strokes[release->code].reset();
      release.reset();
    }
    const auto offset = static_cast<uint16_t>(t.Offset[code]);
    DefinitionEnd how = DefinitionEnd::EndWord;
    // In a file of 64 KB or more a definition can run on for megabytes, and so can every other
    // code's: each is listed only as far as one within the limits could reach.
    fontfile::ByteView view = t.Font.view();
    size_t words = 0;
    if (long_file) {
      const size_t kept_end = std::min(view.size(), size_t{offset} + 2 * fontfile::kMaxKeptStrokes);
      if (kept_end < view.size()) words = fontfile::count_words(view, t.Offset[code], &how);
      view = fontfile::ByteView(view.data(), kept_end);
    }
    try {
      DefinitionEnd kept_how = DefinitionEnd::EndWord;
      t.Stroke_Count[code] = fontfile::unpack(view, t.Offset[code], &t.Strokes[code], &kept_how);
      if (words <= t.Stroke_Count[code]) {
        how = kept_how;
        words = t.Stroke_Count[code];
      }
    } catch (const fontfile::StrokeAllocFailure&) {
      listing.add_unfinished(static_cast<uint8_t>(i));
      listing.finish();
      s.err.put("TRIDOK: Out of memory decoding font\n");
      return kStatusStrokeMemory;
    }
    listing.add_character(static_cast<uint8_t>(i), offset, t.Char_Width[code],
                          t.Strokes[code].get(), t.Stroke_Count[code]);
    if (words > t.Stroke_Count[code] && !said_long) {
      warn.add(fontfile::long_definition_limit(i, area.current + offset, t.Stroke_Count[code]));
      said_long = true;
    }
    warn.add(fontfile::definition_limit(i, area.current, t.Font.loaded, offset, how, words,
                                        t.Stroke_Count[code]));
    if (warn.any()) release = Written{code, listing.jobs_added()};
  }
  listing.finish();
  return warn.any() ? kStatusOutOfLimits : kStatusComplete;
}

}  // namespace dump
