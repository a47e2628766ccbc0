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
#include "strokefont/modules.h"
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
  // A word that begins names ("import", "exp") asks for one of them.
  std::vector<std::string> family;
  for (const CLI::App* sub : app.get_subcommands({}))
    if (word.size() >= 3 && sub->get_name().rfind(word, 0) == 0) family.push_back(sub->get_name());
  std::cerr << "strokefont: unknown subcommand '" << word << "'";
  if (!family.empty()) {
    std::cerr << "; did you mean";
    for (size_t k = 0; k < family.size(); ++k)
      std::cerr << (k == 0 ? " '" : k + 1 == family.size() ? "' or '" : "', '") << family[k];
    std::cerr << "'?\n";
    return true;
  }
  if (best <= std::max<size_t>(2, word.size() / 2))
    std::cerr << "; did you mean '" << nearest << "'?\n";
  else
    std::cerr << "; 'strokefont --help' lists them\n";
  return true;
}

// A command-line error, said as "strokefont SUBCOMMAND: ..." with where to look next.
int usage_failure(const CLI::ParseError& e, const CLI::App* sub) {
  std::string what = e.what();
  // An option's own action (plot's --machines) that has said what is wrong.
  if (what.empty()) return e.get_exit_code();
  if (what == "A subcommand is required") {
    std::cerr << "strokefont: a subcommand is required; 'strokefont --help' lists them\n";
    return strokefont::kStatusFailed;
  }
  const std::string name = sub ? " " + sub->get_name() : "";
  std::cerr << "strokefont" << name << ": " << what << "\nRun 'strokefont" << name
            << " --help' for the options and an example.\n";
  return strokefont::kStatusFailed;
}

// Every subcommand in the order --help lists them: added from the program itself, or from the
// module that holds it.
struct Subcommand {
  const char* name;
  SubcommandAdder add;  // null: in the module
  const char* module;
};
const Subcommand kSubcommands[] = {
    {"export", strokefont::add_export, nullptr},
    {"compile", strokefont::add_compile, nullptr},
    {"check", strokefont::add_check, nullptr},
    {"import-hershey", strokefont::add_import_hershey, nullptr},
    {"render", nullptr, "picture"},
    {"sheet", nullptr, "picture"},
    {"show", strokefont::add_show, nullptr},
    {"export-svg", strokefont::add_export_svg, nullptr},
    {"import-svg", strokefont::add_import_svg, nullptr},
    {"import-lff", strokefont::add_import_lff, nullptr},
    {"export-lff", strokefont::add_export_lff, nullptr},
    {"import-cxf", strokefont::add_import_cxf, nullptr},
    {"export-cxf", strokefont::add_export_cxf, nullptr},
    {"import-otf", nullptr, "outline"},
    {"export-otf", nullptr, "outline"},
    {"plot", strokefont::add_plot, nullptr},
    {"edit", nullptr, "edit"},
    {"encodings", strokefont::add_encodings, nullptr},
    {"new", strokefont::add_new, nullptr},
};

// Whether a module's subcommand is to be added: the one named on the command line, or all of
// them when the line names none of the program's own (--help lists every one, and an unknown
// word is compared with every name). --version needs none.
bool wanted(const Subcommand& s, int argc, char** argv) {
  if (argc < 2) return true;
  const std::string first = argv[1];
  if (first == "--version") return false;
  for (const Subcommand& t : kSubcommands)
    if (first == t.name) return &t == &s;
  return true;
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
  for (const Subcommand& s : kSubcommands) {
    SubcommandAdder add = s.add;
    if (!add && wanted(s, argc, argv)) {
      add = strokefont::module_subcommand(s.module, s.name);
      if (!add) return strokefont::kStatusFailed;
    }
    if (!add) continue;
    strokefont::Runner r = add(app);
    runners.emplace_back(app.get_subcommands({}).back(), std::move(r));
  }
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
