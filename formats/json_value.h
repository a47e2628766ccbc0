// The JSON form as a value, for programs that edit it as JSON rather than as text.
#pragma once

#include <nlohmann/json.hpp>

#include "fontfile/load.h"

namespace formats {

using Json = nlohmann::ordered_json;

// The whole font, with the layout that rebuilds it byte for byte.
Json font_to_json(const fontfile::LoadedFont& font);

}  // namespace formats
