// What import-lff and import-cxf share (reading the file, importing it and saying what the
// code page has that the file lacks), and export-lff and export-cxf.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "formats/cad_font.h"
#include "strokefont/import_options.h"

namespace strokefont {

struct CadImportArgs {
  std::string in, out;
  ImportOptions import;
};
// Adds the input (its name, "LFF", and what it is), -o and the importers' options.
void add_cad_import_options(CLI::App* sub, CadImportArgs& args, const char* input,
                            const char* what);
int run_cad_import(const CadImportArgs& args, formats::CadFormat format);

struct CadExportArgs {
  std::string font, out;
  formats::Encoding encoding = formats::Encoding::Latin1;
};
// Adds FONT, -o and --encoding.
void add_cad_export_options(CLI::App* sub, CadExportArgs& args, const char* extension);
int run_cad_export(CadExportArgs args, formats::CadFormat format);

}  // namespace strokefont
