// The outline module: the subcommands that make outline fonts and read them.
#include <cstring>

#include "strokefont/modules.h"

extern "C" __attribute__((visibility("default"))) SubcommandAdder strokefont_module_subcommand(
    const char* name) {
  if (std::strcmp(name, "export-otf") == 0) return strokefont::add_export_otf;
  if (std::strcmp(name, "import-otf") == 0) return strokefont::add_import_otf;
  return nullptr;
}
