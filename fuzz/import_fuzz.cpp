// The importers of other fonts: SVG fonts and Hershey data in, a font written and loaded back,
// checked, exported as JSON and compiled again, which must give the same bytes. The first byte
// chooses the importer and its options: bit 0 Hershey or SVG; for SVG, bits 1-4 the cap (0:
// the largest that fits), bits 5-6 the encoding, bit 7 skip_unfit.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/check.h"
#include "formats/hershey.h"
#include "formats/json_form.h"
#include "formats/svg_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t sel = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  fontfile::FontDef def;
  if (sel & 1) {
    auto r = formats::import_hershey(text, "fuzz.jhf");
    if (!r.ok()) return 0;
    def = std::move(r).value();
  } else {
    formats::SvgImportOptions o;
    const int cap_choice = (sel >> 1) & 0xf;
    o.cap = cap_choice == 0 ? 0 : cap_choice * 4;
    o.skip_unfit = (sel & 0x80) != 0;
    const formats::Encoding encodings[] = {formats::Encoding::Latin1, formats::Encoding::Cp1252,
                                           formats::Encoding::Cp437, formats::Encoding::Latin1};
    o.encoding = encodings[(sel >> 5) & 3];
    std::vector<std::string> warnings;
    auto r = formats::import_svg_font(text, o, warnings);
    if (!r.ok()) return 0;
    def = std::move(r).value();
  }
  const auto written = fontfile::write_font(def);
  if (!written.ok()) return 0;
  const std::vector<uint8_t>& bytes = written.value().bytes;
  const auto font = fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  (void)formats::check_font(font);
  // A font within the limits exports as JSON that compiles back to its very bytes.
  const auto back = formats::compile_json(formats::export_json(font));
  if (font.breaks.empty() && (!back.ok() || back.value() != bytes)) __builtin_trap();
  return 0;
}
