/*
 * Decodes a whole font held in memory into a LoadedFont that owns its copy of the bytes. load_font
 * runs the stream steps in file order, noting limit breaks as it goes, then unpacks each listed
 * definition. unreached_runs works on that result, using glyph offsets and word counts to find the
 * bytes that no definition covers.
 */
#include "fontfile/load.h"

#include <algorithm>

namespace fontfile {

std::string LoadedFont::text_bytes() const {
  const size_t n = text_end ? *text_end : prefix.size();
  return std::string(reinterpret_cast<const char*>(prefix.data()), n);
}

const Glyph* LoadedFont::glyph(int code) const {
  for (const Glyph& g : glyphs)
    if (g.code == code) return &g;
  return nullptr;
}

LoadedFont load_font(ByteView file) {
  LoadedFont f;
  f.file.assign(file.data(), file.data() + file.size());
  MemoryInput in(f.file.data(), f.file.size());
  FontTables t;

  read_prefix(in, t);
  // Copied before split_prefix, which overwrites the first 0x1a byte with 0.
  f.prefix = t.Prefix;
  const PrefixParts parts = split_prefix(t);
  f.text_end = parts.text_end;
  f.fields = parts.fields;
  if (auto b = prefix_limit(parts)) f.breaks.push_back(*b);

  read_header(in, t);
  f.header = t.Header;
  f.range = code_range(t.Header);
  for (auto& b : code_range_limits(t.Header, f.range)) f.breaks.push_back(std::move(b));
  read_offsets(in, t, f.range);
  read_widths(in, t, f.range);
  f.offsets = t.Offset;
  f.widths = t.Char_Width;

  // At most the file's length, since MemoryInput stops there; a truncated file gives an empty
  // area.
  f.area_pos = in.tell();
  f.area.assign(f.file.begin() + f.area_pos, f.file.end());
  if (auto b = file_length_limit(static_cast<int64_t>(f.file.size()))) f.breaks.push_back(*b);

  const ByteView area(f.area.data(), f.area.size());
  bool said_long = false;
  for (int code = f.range.first; code < f.range.last_chr; ++code) {
    if (!is_listed(t, f.range, code)) continue;
    const auto k = static_cast<size_t>(code);
    Glyph g;
    g.code = code;
    g.width = t.Char_Width[k];
    g.offset = static_cast<uint16_t>(t.Offset[k]);
    g.words = count_words(area, t.Offset[k], &g.end);
    // Ends the view 65534 bytes behind the offset, or at the area's end, so unpack cannot keep
    // more than kMaxKeptStrokes; count_words above saw the whole area.
    const size_t kept_end = std::min(area.size(), size_t{g.offset} + 2 * kMaxKeptStrokes);
    StrokeArray strokes;
    const size_t n = unpack(ByteView(area.data(), kept_end), t.Offset[k], &strokes);
    g.strokes.assign(strokes.get(), strokes.get() + n);
    if (g.words > n && !said_long) {
      f.breaks.push_back(long_definition_limit(code, f.area_pos + g.offset, kMaxKeptStrokes));
      said_long = true;
    }
    if (auto b = definition_limit(code, f.area_pos, f.area.size(), g.offset, g.end, g.words, n))
      f.breaks.push_back(*b);
    f.glyphs.push_back(std::move(g));
  }
  return f;
}

std::vector<AreaRun> unreached_runs(const LoadedFont& font) {
  std::vector<bool> reached(font.area.size(), false);
  for (const Glyph& g : font.glyphs) {
    // Uses the full word count, so strokes counted but not kept are reached too. An offset past
    // the area marks nothing.
    const size_t end = std::min(font.area.size(), size_t{g.offset} + 2 * g.words);
    for (size_t k = g.offset; k < end; ++k) reached[k] = true;
  }
  std::vector<AreaRun> runs;
  for (size_t k = 0; k < reached.size(); ++k) {
    if (reached[k]) continue;
    // In a 10-byte area, one definition of 3 words at offset 2 leaves the runs {0, 2} and {8, 2}.
    if (!runs.empty() && runs.back().at + runs.back().length == k)
      ++runs.back().length;
    else
      runs.push_back({k, 1});
  }
  return runs;
}

}  // namespace fontfile
