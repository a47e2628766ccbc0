// strokefont SUBCOMMAND ...: everything done with a stroked font beyond dumping it.
#include <CLI/CLI.hpp>
#include <utility>
#include <vector>

#include "strokefont/common.h"
#include "strokefont/subcommands.h"

#ifndef SKRIB_VERSION
#define SKRIB_VERSION "0"
#endif

int main(int argc, char** argv) {
  CLI::App app{"strokefont: export, compile, check, import and draw stroked font files (.skf)",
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? strokefont::kStatusOk : strokefont::kStatusFailed;
  }
  for (auto& [sub, run] : runners)
    if (sub->parsed()) return run();
  return strokefont::kStatusFailed;
}
