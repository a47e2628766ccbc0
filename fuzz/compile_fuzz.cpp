// JSON text in: a font within the limits, or a clean error naming a place; never a crash. A
// font that compiles must export and compile again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fontfile/load.h"
#include "strokefont/json_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = strokefont::compile_json(text);
  if (auto* e = std::get_if<strokefont::FormError>(&result)) {
    if (e->where.empty() && e->message.empty()) std::abort();
    return 0;
  }
  const auto& bytes = std::get<std::vector<uint8_t>>(result);
  const fontfile::LoadedFont font =
      fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  if (!font.within_limits()) std::abort();
  auto again = strokefont::compile_json(strokefont::font_to_json(font).dump());
  if (!std::holds_alternative<std::vector<uint8_t>>(again) ||
      std::get<std::vector<uint8_t>>(again) != bytes)
    std::abort();
  return 0;
}
