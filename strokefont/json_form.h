// The JSON form of a font: a whole font as text that can be edited and compiled back.
// docs/json-form.md describes it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fontfile/load.h"
#include "fontfile/writer.h"

namespace strokefont {

using Json = nlohmann::ordered_json;

inline constexpr int kFormVersion = 1;

// The whole font, with the layout that rebuilds it byte for byte.
Json font_to_json(const fontfile::LoadedFont& font);

// "M0,0 L5,14 S0,0 E1,2": every stroke but the end word, which is written only when it has
// coordinates other than 0,0.
std::string strokes_to_text(const std::vector<fontfile::STROKE>& strokes);
// The reverse; the end word is added. An empty result and a message on an error.
bool text_to_strokes(std::string_view text, std::vector<fontfile::STROKE>& out, std::string& why);

struct FormError {
  std::string where;  // "line 3, column 7" or a JSON path such as "glyphs[3].strokes"
  std::string message;
};

// Parses the JSON form and turns it into what the writer lays out.
std::variant<fontfile::FontDef, FormError> json_to_font(std::string_view text);

// Lays a font out; on an error, says where (the writer's errors name the glyphs).
std::variant<std::vector<uint8_t>, FormError> compile_json(std::string_view text);

}  // namespace strokefont
