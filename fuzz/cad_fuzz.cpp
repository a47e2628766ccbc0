// LFF and CXF fonts in: a font whose every point lies on the grid and that the writer takes, or
// a clean error, never a fault. The first byte chooses the form (bit 0) and the cap height (the
// rest, 0 for the largest that fits); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fontfile/writer.h"
#include "formats/cad_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto format = data[0] & 1 ? formats::CadFormat::Cxf : formats::CadFormat::Lff;
  formats::CadImportOptions options;
  options.cap = (data[0] >> 1) & 63;
  options.skip_unfit = (data[0] & 0x80) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto r = formats::import_cad(text, format, options);
  if (!r.ok()) return 0;
  for (const auto& g : r.value().font.glyphs)
    for (const auto& s : g.strokes)
      if (s.x < -64 || s.x > 63 || s.y < -64 || s.y > 63) std::abort();
  if (!fontfile::write_font(r.value().font).ok()) std::abort();
  return 0;
}
