// Font bytes in: the outline font of whatever loads is made without a fault, or refused with a
// reason, and what is made is a font that HarfBuzz reads with every glyph.
#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fontfile/load.h"
#include "formats/otf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fontfile::LoadedFont font = fontfile::load_font(fontfile::ByteView(data, size));
  formats::OutlineFontOptions options;
  // The last byte picks the pen: thin to wide, so that pieces meet and part in every way.
  options.weight = size ? 0.25 + (data[size - 1] % 32) * 0.25 : 1;
  const auto made = formats::outline_font(font, options);
  if (!made.ok()) {
    if (made.error().message.empty()) std::abort();
    return 0;
  }
  const auto& bytes = made.value().bytes;
  if (bytes.size() < 12 || bytes[0] != 0 || bytes[1] != 1 || bytes[2] != 0 || bytes[3] != 0)
    std::abort();
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  const unsigned glyphs = hb_face_get_glyph_count(face);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  if (glyphs < 2) std::abort();  // .notdef and at least one glyph that draws
  return 0;
}
