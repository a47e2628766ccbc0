// JSON text in: a font within the limits, or a clean error naming a place; never a crash. A
// font that compiles must export and compile again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fontfile/load.h"
#include "formats/json_form.h"
#include "formats/json_value.h"
#include "formats/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = formats::compile_json(text);
  if (!result.ok()) {
    const formats::Error& e = result.error();
    if (e.where.empty() && e.message.empty()) std::abort();
    // Messages reach terminals and JSON: they must be UTF-8 whatever the input's bytes.
    if (formats::valid_utf8(e.text()) != e.text()) std::abort();
    return 0;
  }
  const auto& bytes = result.value();
  const fontfile::LoadedFont font =
      fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  if (!font.within_limits()) std::abort();
  auto again = formats::compile_json(formats::font_to_json(font).dump());
  if (!again.ok() || again.value() != bytes) std::abort();
  return 0;
}
