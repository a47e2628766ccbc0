// SVG path data in: points or a clean error, never a fault; every point finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/svg_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view d(reinterpret_cast<const char*>(data), size);
  const auto r = formats::parse_path(d, 0.25);
  if (!r.ok()) return 0;
  for (const auto& sp : r.value())
    for (const auto& p : sp)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
  return 0;
}
