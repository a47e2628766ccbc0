// strokefont SUBCOMMAND ...: everything done with a stroked font beyond dumping it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "formats/text.h"
#include "strokefont/common.h"
#include "strokefont/subcommands.h"

#ifndef SKRIB_VERSION
#define SKRIB_VERSION "0"
#endif

namespace {

// The first word of the command line when it names no subcommand: said here, with the nearest
// name, rather than as CLI11's "A subcommand is required".
bool refuse_unknown_subcommand(const CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string word = argv[1];
  std::string nearest;
  size_t best = SIZE_MAX;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == word) return false;
    const size_t d = formats::edit_distance(word, sub->get_name());
    if (d < best) best = d, nearest = sub->get_name();
  }
  std::cerr << "strokefont: unknown subcommand '" << word << "'";
  if (best <= std::max<size_t>(2, word.size() / 2))
    std::cerr << "; did you mean '" << nearest << "'?\n";
  else
    std::cerr << "; 'strokefont --help' lists them\n";
  return true;
}

// A command-line error, said as "strokefont SUBCOMMAND: ..." with where to look next.
int usage_failure(const CLI::ParseError& e, const CLI::App* sub) {
  std::string what = e.what();
  if (what == "A subcommand is required") {
    std::cerr << "strokefont: a subcommand is required; 'strokefont --help' lists them\n";
    return strokefont::kStatusFailed;
  }
  const std::string name = sub ? " " + sub->get_name() : "";
  std::cerr << "strokefont" << name << ": " << what << "\nRun 'strokefont" << name
            << " --help' for the options and an example.\n";
  return strokefont::kStatusFailed;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "strokefont: export, compile, check, import, draw, plot and edit stroked font files (.skf)",
      "strokefont"};
  app.set_version_flag("--version", "strokefont " SKRIB_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 done; 1 could not do it; 2 done, but the font lies outside the format's "
      "limits.\nRun 'strokefont SUBCOMMAND --help' for a subcommand's options and an example.");

  std::vector<std::pair<CLI::App*, strokefont::Runner>> runners;
  auto add = [&](strokefont::Runner (*adder)(CLI::App&)) {
    strokefont::Runner r = adder(app);
    runners.emplace_back(app.get_subcommands({}).back(), std::move(r));
  };
  add(strokefont::add_export);
  add(strokefont::add_compile);
  add(strokefont::add_check);
  add(strokefont::add_import_hershey);
  add(strokefont::add_render);
  add(strokefont::add_sheet);
  add(strokefont::add_show);
  add(strokefont::add_export_svg);
  add(strokefont::add_import_svg);
  add(strokefont::add_export_otf);
  add(strokefont::add_plot);
  add(strokefont::add_edit);
  add(strokefont::add_encodings);
  // A positional's name says what it is ("FONT", "TEXT"); the parser's type after it ("FONT
  // TEXT", "TEXT TEXT") only confuses.
  for (auto& [sub, run] : runners)
    for (CLI::Option* positional :
         sub->get_options([](CLI::Option* o) { return o->get_positional(); }))
      positional->type_name("");

  if (refuse_unknown_subcommand(app, argc, argv)) return strokefont::kStatusFailed;
  const auto parsed = [&]() -> CLI::App* {
    for (auto& [sub, run] : runners)
      if (sub->parsed()) return sub;
    return nullptr;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    return usage_failure(e, parsed());
  }
  for (auto& [sub, run] : runners)
    if (sub->parsed()) {
      strokefont::set_subcommand_name(sub->get_name());
      try {
        return run();
      } catch (const std::bad_alloc&) {
        // Every output is written whole or not at all, so running out leaves nothing behind.
        strokefont::usage_error("ran out of memory; nothing was written");
        return strokefont::kStatusFailed;
      }
    }
  return strokefont::kStatusFailed;
}
