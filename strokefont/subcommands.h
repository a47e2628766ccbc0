// The subcommands, one source each. Each adds itself to the program's command line and returns
// what runs it once the line is parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace strokefont {

using Runner = std::function<int()>;

Runner add_export(CLI::App& app);
Runner add_compile(CLI::App& app);
Runner add_check(CLI::App& app);
Runner add_import_hershey(CLI::App& app);
Runner add_render(CLI::App& app);
Runner add_sheet(CLI::App& app);
Runner add_show(CLI::App& app);
Runner add_export_svg(CLI::App& app);
Runner add_import_svg(CLI::App& app);
Runner add_import_otf(CLI::App& app);
Runner add_export_otf(CLI::App& app);
Runner add_plot(CLI::App& app);
Runner add_edit(CLI::App& app);
Runner add_encodings(CLI::App& app);
Runner add_import_lff(CLI::App& app);
Runner add_export_lff(CLI::App& app);
Runner add_import_cxf(CLI::App& app);
Runner add_export_cxf(CLI::App& app);
Runner add_new(CLI::App& app);

}  // namespace strokefont
