// strokefont edit FONT [--port N] [--open]: a glyph editor in the browser, served on 127.0.0.1
// by this command until Ctrl+C. The page reads the font in its JSON form, and a save compiles
// that form as compile does and writes FONT, the version before kept as FONT~.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "edit/server.h"
#include "formats/check.h"
#include "formats/json_form.h"
#include "strokefont/arguments.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

extern char** environ;

namespace strokefont {

namespace {

struct EditOptions {
  std::string font;
  uint16_t port = 0;
  bool open = false;
};

constexpr const char* kNotWritten = "could not be written; the command's messages say why";

edit::Reply failure(int status, const std::string& where, const std::string& message) {
  return {status, formats::error_json({where, message})};
}

// The API's work on the one font the command was given; no request names another file.
class FontFile {
 public:
  explicit FontFile(std::string path) : path_(std::move(path)) {}

  edit::Reply get_font() const {
    std::lock_guard lock(mutex_);
    const auto font = load();
    if (!font) return failure(500, path_, std::strerror(errno));
    return {200, formats::export_json(*font)};
  }

  edit::Reply get_check() const {
    std::lock_guard lock(mutex_);
    const auto font = load();
    if (!font) return failure(500, path_, std::strerror(errno));
    return {200, formats::findings_json(path_, formats::check_font(*font))};
  }

  // Compiles the form as compile does; only a font that compiles is written. The file on disk
  // before the write becomes FONT~, and the answer is the new font's check.
  edit::Reply put_font(std::string_view form) {
    const auto compiled = formats::compile_json(form);
    if (!compiled.ok()) return {422, formats::error_json(compiled.error())};
    const std::vector<uint8_t>& bytes = compiled.value();
    std::lock_guard lock(mutex_);
    if (const auto old = fontfile::read_file(path_)) {
      if (!write_output(path_ + "~", *old)) return failure(500, path_ + "~", kNotWritten);
    }
    if (!write_output(path_, bytes)) return failure(500, path_, kNotWritten);
    std::cerr << "strokefont: " << path_ << ": saved, " << bytes.size() << " bytes\n";
    const auto font = fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()));
    return {200, formats::findings_json(path_, formats::check_font(font))};
  }

 private:
  std::optional<fontfile::LoadedFont> load() const {
    const auto bytes = fontfile::read_file(path_);
    if (!bytes) return std::nullopt;
    return fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
  }

  std::string path_;
  mutable std::mutex mutex_;
};

// Starts the desktop's browser and does not wait for it.
void open_in_browser(const std::string& address) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  const int e = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (e != 0) {
    error(program, std::string(std::strerror(e)) + "; open the address by hand");
    return;
  }
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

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

int run_edit(const EditOptions& o) {
  {
    const auto font = load_font_file(o.font);
    if (!font) return kStatusFailed;
    if (!can_save(o.font)) return kStatusFailed;
    warn_limits(o.font, *font);
  }
  auto file = std::make_shared<FontFile>(o.font);
  edit::Server server(edit::random_token(),
                      {[file] { return file->get_font(); },
                       [file](std::string_view body) { return file->put_font(body); },
                       [file] { return file->get_check(); }});
  const auto port = server.bind(o.port);
  if (!port) {
    error("127.0.0.1:" + std::to_string(o.port), std::strerror(errno));
    return kStatusFailed;
  }

  const bool served = server.serve_until_signalled([&] {
    std::cout << server.address() << std::endl;
    std::cerr << "strokefont: editing " << o.font << "; Ctrl+C stops\n";
    if (o.open) open_in_browser(server.address());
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
