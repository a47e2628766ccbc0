// The JSON form of a font: a whole font as text that can be edited and compiled back.
// docs/json-form.md describes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/result.h"

namespace formats {

inline constexpr int kFormVersion = 1;

// The whole font, with the layout that rebuilds it byte for byte, as indented JSON text.
std::string export_json(const fontfile::LoadedFont& font);

// The prefix text and the prefix record's and header record's fields, as the whole form writes
// them: {"text": .., "prefix": {..}, "header": {..}} on one line.
std::string export_records_json(const fontfile::LoadedFont& font);

// "M0,0 L5,14 S0,0 E1,2": every stroke but the end word, which is written only when it has
// coordinates other than 0,0.
std::string strokes_to_text(const std::vector<fontfile::STROKE>& strokes);
// The reverse; the end word is added. The error says what is wrong and at which character.
Result<std::vector<fontfile::STROKE>> text_to_strokes(std::string_view text);

// Parses the JSON form and turns it into what the writer lays out. An error's place is
// "line 3, column 7" or a JSON path such as "glyphs[3].strokes".
Result<fontfile::FontDef> json_to_font(std::string_view text);

// Lays a font out; on an error, says where (the writer's errors name the glyphs).
Result<std::vector<uint8_t>> compile_json(std::string_view text);

// An error as a JSON object, {"where": ..., "message": ...}, for programs that pass it on.
std::string error_json(const Error& error);

}  // namespace formats
