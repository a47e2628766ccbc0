// Font bytes in: export and check read them without a fault, and a font within the limits
// compiles back from its export to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fontfile/load.h"
#include "formats/check.h"
#include "formats/json_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fontfile::LoadedFont font = fontfile::load_font(fontfile::ByteView(data, size));
  const auto findings = formats::check_font(font);
  size_t errors = 0;
  for (const auto& f : findings) errors += f.is_error;
  if (errors != font.breaks.size()) std::abort();
  const std::string text = formats::export_json(font);
  if (!font.within_limits()) return 0;
  auto back = formats::compile_json(text);
  if (!back.ok()) std::abort();
  const auto& bytes = back.value();
  if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();
  return 0;
}
