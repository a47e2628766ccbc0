/*
 * Holds what the subcommands share: messages on standard error, reading of inputs, checks on
 * outputs, and writing. A subcommand asks output_allowed or standard_output_allowed first, then
 * loads its inputs, and writes last, so that a bad destination is refused before work is done. The
 * helpers print their own messages and return an empty optional or false, which leaves the caller
 * to choose the exit status. The subcommand name is shared state, set once known and used in usage
 * messages.
 */
#include "strokefont/common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "fontfile/files.h"
#include "formats/file_kind.h"
#include "formats/text.h"

namespace strokefont {

namespace {

// A function-local static is built on first use, so the name can be set or read at any point in
// start-up.
std::string& current_subcommand() {
  static std::string name;
  return name;
}

}  // namespace

void set_subcommand_name(std::string_view name) {
  current_subcommand() = name;
}
const std::string& subcommand_name() {
  return current_subcommand();
}

void error(std::string_view file, std::string_view message) {
  std::cerr << "strokefont: " << formats::valid_utf8(file) << ": " << formats::valid_utf8(message)
            << '\n';
}

std::string option_spelling(const fontfile::Mention& m) {
  // The import of outline fonts takes its kind of strokes by a switch of each name.
  if (m.parameter == "strokes" && !m.value.empty()) return "--" + m.value;
  // Turns a library parameter into the option a user typed: skip_unfit becomes --skip-unfit, and
  // cap with value 21 becomes --cap 21. Underscores in the value are kept.
  std::string option = "--" + m.parameter;
  for (char& c : option)
    if (c == '_') c = '-';
  return m.value.empty() ? option : option + " " + m.value;
}

std::string error_text(const fontfile::Error& e) {
  return e.text(option_spelling);
}

void usage_error(std::string_view message) {
  std::cerr << "strokefont";
  if (!subcommand_name().empty()) std::cerr << ' ' << subcommand_name();
  std::cerr << ": " << formats::valid_utf8(message) << '\n';
}

void warn_limits(std::string_view file, const fontfile::LoadedFont& font) {
  for (const fontfile::LimitBreak& b : font.breaks) {
    char pos[32];
    std::snprintf(pos, sizeof pos, "0x%" PRIx64, static_cast<uint64_t>(b.pos));
    std::cerr << "strokefont: " << formats::valid_utf8(file) << ':' << pos
              << ": warning: " << b.text << '\n';
  }
}

// ---- inputs ---------------------------------------------------------------------------------

namespace {

std::optional<std::vector<uint8_t>> read_bytes(const std::string& path,
                                               std::string* why = nullptr) {
  auto bytes = fontfile::read_file(path);
  if (!bytes) {
    // The message is printed here in any case; why gives the caller a copy for its own report.
    error(path, bytes.error().message);
    if (why) *why = bytes.error().message;
    return std::nullopt;
  }
  return std::move(bytes).value();
}

}  // namespace

std::optional<fontfile::LoadedFont> load_font_file(const std::string& path, bool any_file,
                                                   std::string* why) {
  const auto bytes = read_bytes(path, why);
  if (!bytes) return std::nullopt;
  // A view into bytes, not a copy, of at most 512 bytes; a shorter file is seen whole.
  const std::string_view head(reinterpret_cast<const char*>(bytes->data()),
                              std::min<size_t>(bytes->size(), 512));
  if (!any_file && !is_kind(path, head, formats::FileKind::StrokedFont)) {
    if (why) *why = "not a stroked font file";
    return std::nullopt;
  }
  // A subcommand that reports on any file still says when it plainly is another kind, so that
  // its findings are not taken for a damaged font's.
  if (const formats::FileKind kind = formats::file_kind(head);
      any_file && kind != formats::FileKind::StrokedFont && kind != formats::FileKind::Unknown) {
    std::string text = "strokefont: " + path + ": note: this is " + formats::file_kind_name(kind) +
                       ", read as a stroked font file all the same";
    if (const char* reader = formats::reader_of(kind).subcommand)
      text += std::string("; 'strokefont ") + reader + "' reads it";
    std::cerr << formats::valid_utf8(text) << '\n';
  }
  return fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
}

bool is_kind(const std::string& path, std::string_view first_bytes, formats::FileKind wanted) {
  const formats::FileKind kind = formats::file_kind(first_bytes);
  // An unrecognised file passes, so that the real reader can say what is wrong with it. Only a
  // file known to be of another kind is refused.
  if (kind == wanted || kind == formats::FileKind::Unknown) return true;
  std::string text = "strokefont: " + path + " is " + formats::file_kind_name(kind) + ", not " +
                     formats::file_kind_name(wanted);
  if (const char* reader = formats::reader_of(kind).subcommand)
    text += std::string("; 'strokefont ") + reader + "' reads it";
  std::cerr << formats::valid_utf8(text) << '\n';
  return false;
}

std::optional<std::string> read_text_file(const std::string& path) {
  const auto bytes = read_bytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> read_standard_input() {
  std::string text;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t r = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // A signal can interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error("standard input", std::strerror(errno));
      return std::nullopt;
    }
    if (r == 0) return text;
    // Tested before appending, so the text does not grow past the limit; input of exactly
    // kMaxInput bytes is accepted.
    if (text.size() + static_cast<size_t>(r) > kMaxInput) {
      error("standard input", "longer than 64 MiB");
      return std::nullopt;
    }
    text.append(chunk, static_cast<size_t>(r));
  }
}

// ---- outputs --------------------------------------------------------------------------------

namespace {

// Device and inode together identify a file, so ./a.skf, a symbolic link and a hard link all match
// a.skf, which comparing paths would miss.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The input that is the same file as `st`, if any.
const std::string* input_named_by(const struct stat& st, const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs) {
    struct stat in_st {};
    // An input that cannot be examined is passed over here; reading it later reports the problem.
    if (::stat(in.c_str(), &in_st) == 0 && same_file(st, in_st)) return &in;
  }
  return nullptr;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const OutputKind* kind_of_name(const std::string& path, const OutputKinds& kinds) {
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
  // Lowering the case lets A.PNG match .png, which requires the listed extensions to be in lower
  // case.
  const std::string name = lower(path.substr(path.rfind('/') + 1));
  for (const OutputKind& k : kinds) {
    const size_t n = std::strlen(k.extension);
    // The name must be longer than the extension, so a file called just .png does not match.
    if (name.size() > n && name.compare(name.size() - n, n, k.extension) == 0) return &k;
  }
  return nullptr;
}

// ".png, .svg or .pdf"
std::string extension_list(const OutputKinds& kinds) {
  std::string out;
  for (size_t k = 0; k < kinds.size(); ++k) {
    if (k) out += k + 1 == kinds.size() ? " or " : ", ";
    out += kinds[k].extension;
  }
  return out;
}

bool refuse_extension(const std::string& out, const OutputKinds& kinds) {
  const std::string name = out.substr(out.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  const std::string writes =
      subcommand_name() + " writes " + extension_list(kinds) + " files (or - for standard output)";
  // A dot in first place marks a hidden file, so .skf counts as having no extension, while
  // font.txt is told that .txt is not written.
  if (dot == std::string::npos || dot == 0)
    usage_error(out + ": the name has no extension; " + writes);
  else
    usage_error(out + ": " + writes + ", not " + name.substr(dot));
  return false;
}

bool refuse_terminal(const std::string& out, const OutputKind& kind) {
  // Skips the dot, so .skf is shown as SKF.
  std::string what = kind.extension + 1;
  for (char& c : what) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  usage_error((out == "-" ? std::string("standard output") : out) +
              " is a terminal; the output is " + what +
              " bytes: redirect it to a file or a pipe, or name a file with -o");
  return false;
}

bool refuse_input(const std::string& out, const std::string& input) {
  error(out == "-" ? "standard output" : out,
        out == input ? "is the input file; nothing was read or written"
                     : "is the input file " + input + "; nothing was read or written");
  return false;
}

bool is_terminal(const std::string& path) {
  // O_NOCTTY keeps the terminal from becoming the controlling one, and O_NONBLOCK keeps the open
  // from waiting on a device. A path that cannot be opened counts as no terminal, which leaves the
  // error to the write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool tty = ::isatty(fd) != 0;
  ::close(fd);
  return tty;
}

// A new file: its folder must exist.
bool folder_exists(const std::string& out) {
  const std::string folder = fontfile::folder_of(fontfile::saved_path(out));
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error(out, "cannot be made: " + folder + " is not a folder");
    return false;
  }
  // Just these two errors prove that the folder is missing. Others, such as a lack of permission,
  // let the output through to the write.
  if (errno == ENOENT || errno == ENOTDIR) {
    error(out, "cannot be made: the folder " + folder + " does not exist");
    return false;
  }
  return true;  // the write says what is wrong
}

}  // namespace

bool standard_output_allowed(const std::vector<std::string>& inputs) {
  struct stat st {};
  // Only a regular file is compared: a terminal or pipe may rightly be both input and output.
  if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))
    if (const std::string* in = input_named_by(st, inputs)) return refuse_input("-", *in);
  return true;
}

// The inputs are compared before the file type and extension are judged, so an output that is an
// input gets that message even if its name is wrong too. kinds must not be empty, since its first
// entry stands for the default output.
bool output_allowed(const std::string& out, const OutputKinds& kinds,
                    const std::vector<std::string>& inputs) {
  if (out == "-") {
    if (!standard_output_allowed(inputs)) return false;
    if (kinds.front().binary && ::isatty(STDOUT_FILENO)) return refuse_terminal(out, kinds.front());
    return true;
  }
  const OutputKind* kind = kind_of_name(out, kinds);
  struct stat st {};
  // When the file cannot be examined it is treated as new: its name must have a listed extension,
  // and then its folder is checked.
  if (::stat(out.c_str(), &st) != 0) {
    if (!kind) return refuse_extension(out, kinds);
    return folder_exists(out);
  }
  if (const std::string* in = input_named_by(st, inputs)) return refuse_input(out, *in);
  if (S_ISDIR(st.st_mode)) {
    error(out, "is a folder; name a file to write");
    return false;
  }
  if (S_ISREG(st.st_mode)) return kind ? true : refuse_extension(out, kinds);
  // A device or a pipe takes what the subcommand writes by default, whatever its name.
  if (!kind) kind = &kinds.front();
  // The character-device test comes first so that a pipe is not opened and closed merely to ask
  // whether it is a terminal.
  if (kind->binary && S_ISCHR(st.st_mode) && is_terminal(out)) return refuse_terminal(out, *kind);
  return true;
}

// ---- writing --------------------------------------------------------------------------------

bool write_output(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    if (fontfile::write_all(STDOUT_FILENO, bytes)) return true;
    // errno must be read straight after the failed write, before another call can change it.
    error("standard output", std::strerror(errno));
    return false;
  }
  const fontfile::Status saved = fontfile::save_file(path, bytes);
  if (!saved) error(saved.error().where, saved.error().message);
  return saved.ok();
}

bool write_output_streamed(const std::string& path, const Producer& produce) {
  if (path == "-") {
    int e = 0;
    const bool produced = produce([&](std::string_view piece) {
      // Only the first failure is kept, with EIO standing in if errno is 0. Later pieces are
      // dropped, but the producer still runs to its end, so its own result stays meaningful.
      if (e == 0 && !fontfile::write_all(STDOUT_FILENO, piece)) e = errno ? errno : EIO;
    });
    if (e != 0) error("standard output", std::strerror(e));
    return produced && e == 0;
  }
  bool produced = true;
  // The lambda records the producer's result as well as returning it, which tells a failed
  // producer from a failed save. A false from the producer prints nothing here; since produced
  // starts as true, a save that fails before calling it is still reported.
  const fontfile::Status saved = fontfile::save_file_streamed(
      path, [&](const fontfile::Sink& s) { return produced = produce(s); });
  if (!saved && produced) error(saved.error().where, saved.error().message);
  return saved.ok();
}

}  // namespace strokefont
