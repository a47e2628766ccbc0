// strokefont edit FONT [--port N] [--open]: a glyph editor in the browser, served on 127.0.0.1
// by this command until Ctrl+C. The page reads the font in its JSON form, and a save compiles
// that form as compile does and writes FONT, the version before kept as FONT~.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "edit/server.h"
#include "fontfile/files.h"
#include "formats/check.h"
#include "formats/encoding.h"
#include "formats/json_form.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/encoding_option.h"
#include "strokefont/new_font.h"
#include "strokefont/subcommands.h"

extern char** environ;

namespace strokefont {

namespace {

struct EditOptions {
  std::string font;
  uint16_t port = 0;
  bool open = false;
  bool make_new = false;
  formats::Encoding encoding;
};

edit::Reply failure(int status, const std::string& where, const std::string& message) {
  return {status, formats::error_json({where, message}), ""};
}

// The font file's version: a page's save names the version its form was made from, so that a
// file another program changed in between is not overwritten without a word.
std::string version_of(const std::vector<uint8_t>& bytes) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  char text[48];
  std::snprintf(text, sizeof text, "\"%zx-%zx\"", std::hash<std::string_view>{}(view),
                bytes.size());
  return text;
}

// Said on standard error as well, where whoever started the editor looks for it.
edit::Reply saving_failed(const fontfile::Error& e) {
  error(e.where, e.message);
  return failure(500, e.where, e.message);
}

// The glyph a file position belongs to: its entry in the offset or width table, or a word of
// its definition; -1 for the font as a whole.
int code_at(const fontfile::LoadedFont& font, int64_t pos) {
  const int64_t tables = fontfile::kPrefixSize + fontfile::kHeaderSize;
  const int64_t entries = font.range.in_file;
  const int64_t widths = tables + 2 * entries;
  if (pos >= tables && pos < widths) return font.range.first + static_cast<int>((pos - tables) / 2);
  if (pos >= widths && pos < widths + entries)
    return font.range.first + static_cast<int>(pos - widths);
  for (const fontfile::Glyph& g : font.glyphs) {
    const int64_t at = font.area_pos + g.offset;
    if (pos >= at && pos < at + 2 * static_cast<int64_t>(g.words)) return g.code;
  }
  return -1;
}

// check --json's findings, each with the code of the glyph it concerns (or null), so that the
// page places them without reading their text.
std::string findings_with_codes(const std::string& path, const fontfile::LoadedFont& font) {
  nlohmann::ordered_json j =
      nlohmann::ordered_json::parse(formats::findings_json(path, formats::check_font(font)));
  for (nlohmann::ordered_json& d : j["diagnostics"]) {
    const int code = code_at(font, d["position"].get<int64_t>());
    d["code"] = code < 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(code);
  }
  return j.dump(2) + "\n";
}

// What the page needs to know of the format and of the font's code page: the grid (what a
// stroke word's 7-bit fields hold), the widths and heights (signed bytes), the codes, the
// highest first code, and the character of every code (null where it has none).
std::string format_json(formats::Encoding encoding) {
  nlohmann::json chars = nlohmann::json::array();
  for (int code = 0; code < static_cast<int>(fontfile::kCodes); ++code) {
    const auto c = formats::code_to_char(code, encoding);
    chars.push_back(c ? nlohmann::json(static_cast<uint32_t>(*c)) : nlohmann::json());
  }
  const auto byte = std::numeric_limits<int8_t>();
  return nlohmann::json{{"grid", {fontfile::DECODE(0x40).xoff(), fontfile::DECODE(0x3f).xoff()}},
                        {"width", {byte.min(), byte.max()}},
                        {"height", {byte.min(), byte.max()}},
                        {"codes", {0, fontfile::kCodes - 1}},
                        {"first_max", byte.max()},
                        {"encoding", formats::encoding_name(encoding)},
                        {"characters", chars}}
      .dump();
}

// The API's work on the one font the command was given; no request names another file.
class FontFile {
 public:
  // The version the command started from is the page's until it reads the font.
  FontFile(std::string path, const std::vector<uint8_t>& bytes)
      : path_(std::move(path)), served_(version_of(bytes)) {}

  edit::Reply get_font() {
    std::lock_guard lock(mutex_);
    const auto bytes = fontfile::read_file(path_);
    if (!bytes) return failure(500, path_, bytes.error().message);
    served_ = version_of(*bytes);
    return {200, formats::export_json(load(*bytes)), served_};
  }

  edit::Reply get_check() const {
    std::lock_guard lock(mutex_);
    const auto bytes = fontfile::read_file(path_);
    if (!bytes) return failure(500, path_, bytes.error().message);
    return {200, findings_with_codes(path_, load(*bytes)), ""};
  }

  // Compiles the form as compile does; only a font that compiles is written, and only over the
  // version it was made from (if_match; by default the one this server last read or wrote), or
  // over any with "*". The file on disk before the write becomes FONT~, and the answer is the
  // new font's check.
  edit::Reply put_font(std::string_view form, std::string_view if_match) {
    const auto compiled = formats::compile_json(form);
    if (!compiled.ok()) return {422, formats::error_json(compiled.error()), ""};
    const std::vector<uint8_t>& bytes = compiled.value();
    std::lock_guard lock(mutex_);
    const auto old = fontfile::read_file(path_);
    const std::string on_disk = old ? version_of(*old) : "";
    const std::string_view made_from = if_match.empty() ? std::string_view(served_) : if_match;
    if (made_from != "*" && made_from != on_disk)
      return failure(409, path_,
                     old ? "changed on disk since the editor read it: reload it, or overwrite it "
                           "with the page's font (the file's version is then kept as FONT~)"
                         : "no longer on disk: overwrite it to write the page's font there");
    if (old) {
      const std::string_view was(reinterpret_cast<const char*>(old->data()), old->size());
      if (const auto kept = fontfile::save_backup(path_ + "~", path_, was); !kept)
        return saving_failed(kept.error());
    }
    if (const auto saved = fontfile::save_file(path_, bytes); !saved)
      return saving_failed(saved.error());
    served_ = version_of(bytes);
    std::cerr << "strokefont: " << path_ << ": saved, " << bytes.size() << " bytes\n";
    return {200, findings_with_codes(path_, load(bytes)), served_};
  }

 private:
  static fontfile::LoadedFont load(const std::vector<uint8_t>& bytes) {
    return fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
  }

  std::string path_;
  std::string served_;  // the version last read for a page or written
  mutable std::mutex mutex_;
};

// What the browser is given: a page in a folder only this user may enter, which sends it on to
// the address. The token so never stands on a command line, where any local user reads it
// (ps); the folder goes when the command ends.
class Opener {
 public:
  explicit Opener(const std::string& address) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (!base || !*base) base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::string dir = std::string(base) + "/strokefont-edit-XXXXXX";
    if (!::mkdtemp(dir.data())) {  // made 0700
      error(dir, std::string(std::strerror(errno)) + "; open the address by hand");
      return;
    }
    dir_ = dir;
    const std::string page = dir_ + "/open.html";
    const std::string html =
        "<!doctype html>\n<meta charset=\"utf-8\">\n<title>strokefont edit</title>\n"
        "<meta http-equiv=\"refresh\" content=\"0; url=" +
        address + "\">\n<a href=\"" + address + "\">the editor</a>\n";
    if (write_output(page, html)) page_ = page;
  }
  ~Opener() {
    if (!page_.empty()) ::unlink(page_.c_str());
    if (!dir_.empty()) ::rmdir(dir_.c_str());
  }
  Opener(const Opener&) = delete;
  Opener& operator=(const Opener&) = delete;

  // Starts the desktop's browser on the page and does not wait for it.
  void open() const {
    if (page_.empty()) return;
    std::string program = "xdg-open";
    std::string target = page_;
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    const int e = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (e != 0) {
      error(program, std::string(std::strerror(e)) + "; open the address by hand");
      return;
    }
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  }

 private:
  std::string dir_, page_;
};

// A save writes FONT~ and a new file beside FONT: both the file and its folder must be writable,
// or the first save would be the first to find out.
bool can_save(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  for (const std::string& p : {path, folder})
    if (::access(p.c_str(), W_OK) != 0) {
      error(p, std::string(std::strerror(errno)) +
                   "; a save could not be written: edit a copy in a folder of your own");
      return false;
    }
  return true;
}

// The page saves the font by its JSON form: a font whose form a save would refuse (too large,
// or not compiling back, as for a font beyond the format's limits) is refused at the start,
// rather than served as a form that can never be saved.
bool can_save_form(const std::string& path, const fontfile::LoadedFont& font) {
  const std::string form = formats::export_json(font);
  if (form.size() > edit::kMaxBody) {
    error(path, "its JSON form takes " + std::to_string(form.size()) +
                    " bytes, more than a save may send (" + std::to_string(edit::kMaxBody) +
                    "): the editor could not save it; strokefont check says what lies outside "
                    "the format's limits");
    return false;
  }
  const auto compiled = formats::compile_json(form);
  if (!compiled.ok()) {
    error(path, "the editor could not save it: its JSON form does not compile (" +
                    error_text(compiled.error()) +
                    "); strokefont check says what lies outside the format's limits");
    return false;
  }
  return true;
}

int run_edit(const EditOptions& o) {
  if (o.make_new) {
    NewFontOptions fresh;
    fresh.encoding = o.encoding;
    if (!write_new_font(o.font, fresh)) return kStatusFailed;
  }
  std::shared_ptr<FontFile> file;
  // The code page the page labels codes by and reads typed characters in: the font's own
  // Encoding line unless --encoding says otherwise.
  formats::Encoding encoding = o.encoding;
  {
    const auto font = load_font_file(o.font);
    if (!font) return kStatusFailed;
    if (!can_save(o.font)) return kStatusFailed;
    warn_limits(o.font, *font);
    if (!can_save_form(o.font, *font)) return kStatusFailed;
    encoding = font_encoding(o.font, *font, o.encoding);
    file = std::make_shared<FontFile>(o.font, font->file);
  }
  edit::Server server(edit::random_token(),
                      {[file] { return file->get_font(); },
                       [file](std::string_view body, std::string_view if_match) {
                         return file->put_font(body, if_match);
                       },
                       [file] { return file->get_check(); },
                       [format = format_json(encoding)] {
                         return edit::Reply{200, format, ""};
                       }});
  const auto port = server.bind(o.port);
  if (!port) {
    error("127.0.0.1:" + std::to_string(o.port), std::strerror(errno));
    return kStatusFailed;
  }

  std::unique_ptr<Opener> opener;
  const bool served = server.serve_until_signalled([&] {
    std::cout << server.address() << std::endl;
    std::cerr << "strokefont: editing " << o.font << "; Ctrl+C stops\n";
    if (o.open) {
      opener = std::make_unique<Opener>(server.address());
      opener->open();
    }
  });
  if (!served) {
    error("127.0.0.1:" + std::to_string(*port), "could not listen");
    return kStatusFailed;
  }
  return kStatusOk;
}

}  // namespace

Runner add_edit(CLI::App& app) {
  auto o = std::make_shared<EditOptions>();
  CLI::App* sub = app.add_subcommand("edit", "Edit a font's glyphs in the browser");
  sub->add_option("FONT", o->font, "the font file (.skf); saving writes it, keeping FONT~")
      ->required();
  sub->add_option("--port", o->port, "the port on 127.0.0.1, 1 to 65535 (default: a free one)")
      ->check(whole_number_in(1, 65535));
  sub->add_flag("--open", o->open, "start the desktop's browser on the page (xdg-open)");
  sub->add_flag("--new", o->make_new,
                "make FONT first, a new empty font as strokefont new makes it (FONT must not "
                "exist)");
  add_encoding_option(sub, o->encoding);
  sub->footer(
      "Example:\n  cp /usr/share/skrib/sans.skf . && strokefont edit sans.skf --open\n\n"
      "Prints the page's address, http://127.0.0.1:PORT/#token=...; only a browser given that\n"
      "address (with its token) can read or write the font. Over SSH, forward the same port\n"
      "(ssh -L PORT:127.0.0.1:PORT HOST) and open the same address on your machine.\n"
      "Save (Ctrl+S) compiles the page's font as compile does and, if it compiles, writes\n"
      "FONT, keeping the version before as FONT~. Ctrl+C stops the server.");
  return [o] { return run_edit(*o); };
}

}  // namespace strokefont
