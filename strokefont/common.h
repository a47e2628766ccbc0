// What every subcommand shares: statuses, messages, reading a font, writing an output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/picture.h"
#include "fontfile/load.h"

namespace strokefont {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;       // usage, files, bad input
inline constexpr int kStatusOutOfLimits = 2;  // done, but the font lies outside the limits

// "strokefont: FILE: message" on standard error.
void error(std::string_view file, std::string_view message);
// "strokefont: FILE:0xPOS: warning: text" for each limit the font breaks.
void warn_limits(std::string_view file, const fontfile::LoadedFont& font);

// Reads and loads a font; on failure says why and returns std::nullopt.
std::optional<fontfile::LoadedFont> load_font_file(const std::string& path);
std::optional<std::string> read_text_file(const std::string& path);

// Writes the whole output at once: "-" is standard output; a file is written beside its final
// name and renamed over it only when complete, so a failure leaves no file and changes none.
bool write_output(const std::string& path, std::string_view bytes);
inline bool write_output(const std::string& path, const std::vector<uint8_t>& bytes) {
  return write_output(path,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Draws the picture in the format the output's name asks for and writes it; false after
// saying why.
bool write_picture(const draw::Picture& p, const std::string& path);

}  // namespace strokefont
