// What every subcommand shares: statuses, messages, reading a font, checking and writing an
// output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/load.h"
#include "formats/file_kind.h"

namespace strokefont {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;       // usage, files, bad input
inline constexpr int kStatusOutOfLimits = 2;  // done, but the font lies outside the limits

// The subcommand being run ("export"): main sets it once the command line names one, so that
// argument errors can say whose they are.
void set_subcommand_name(std::string_view name);
const std::string& subcommand_name();

// "strokefont: FILE: message" on standard error, as valid UTF-8 (bytes that are not become
// U+FFFD), so that a file name or a quoted input never garbles a terminal or a log.
void error(std::string_view file, std::string_view message);
// A setting the library names as the command's option that gives it: units_per_em is
// --units-per-em, cap with 20 is --cap 20, the switch skip_unfit is --skip-unfit.
std::string option_spelling(const fontfile::Mention& m);
// An error of a library call as the command says it, its settings spelled as options.
std::string error_text(const fontfile::Error& e);

// "strokefont SUBCOMMAND: message": a wrong argument or option.
void usage_error(std::string_view message);
// "strokefont: FILE:0xPOS: warning: text" for each limit the font breaks.
void warn_limits(std::string_view file, const fontfile::LoadedFont& font);

// Reads and loads a font; on failure says why and returns std::nullopt. A file that is plainly
// something else (a PNG picture, a JSON form, ...) is refused with a word on what reads it,
// unless `any_file` is set (check reports on whatever it is given). `why`, when given, gets
// the reason as well.
std::optional<fontfile::LoadedFont> load_font_file(const std::string& path, bool any_file = false,
                                                   std::string* why = nullptr);
std::optional<std::string> read_text_file(const std::string& path);
// All of standard input, up to kMaxInput bytes; on failure says why.
inline constexpr size_t kMaxInput = size_t{64} << 20;
std::optional<std::string> read_standard_input();
// Whether a file's first bytes are of the kind a subcommand reads, or of no kind they show;
// otherwise says "FILE is a PNG picture, not a JSON file; ..." with the subcommand that reads it.
bool is_kind(const std::string& path, std::string_view first_bytes, formats::FileKind wanted);

// ---- outputs --------------------------------------------------------------------------------

// A kind of file a subcommand can write, by its extension, and whether its bytes are binary
// (never sent to a terminal).
struct OutputKind {
  const char* extension;
  bool binary;
};
// The kinds a subcommand writes; "-" (standard output) gets the first.
using OutputKinds = std::vector<OutputKind>;
inline const OutputKinds kFontOutput = {{".skf", true}};
inline const OutputKinds kJsonOutput = {{".json", false}};
inline const OutputKinds kSvgOutput = {{".svg", false}};
inline const OutputKinds kPictureOutput = {{".png", true}, {".svg", false}, {".pdf", true}};

// What a subcommand calls first, before it reads or writes anything: the output (a path, or "-"
// for standard output) must be none of the inputs (the same file, also through links), have
// an extension the subcommand writes (devices and pipes need none), lie in a folder that
// exists, and not send binary bytes to a terminal. Says why and returns false otherwise.
bool output_allowed(const std::string& out, const OutputKinds& kinds,
                    const std::vector<std::string>& inputs);
// For a subcommand whose only output is standard output (check, show).
bool standard_output_allowed(const std::vector<std::string>& inputs);

// Writes the whole output at once: "-" is standard output; a file is saved as every front end
// saves one (fontfile::save_file, whose header states how). False after saying why.
bool write_output(const std::string& path, std::string_view bytes);
inline bool write_output(const std::string& path, const std::vector<uint8_t>& bytes) {
  return write_output(path,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// What a job writes piece by piece: it hands each piece to the function it is given, and says
// whether it succeeded (false once it has said why).
using Producer = std::function<bool(const std::function<void(std::string_view)>&)>;
// The same as write_output, for an output too large to hold whole: a regular file's pieces go
// to the new file beside it as they come, standard output's straight out; a device, a pipe or a
// file of several names is written when whole. When `produce` fails nothing is written.
bool write_output_streamed(const std::string& path, const Producer& produce);

// Draws the picture in the format the output's name asks for and writes it; false after
// saying why.
}  // namespace strokefont
