// The editor module: the subcommand that serves the editor's page over HTTP.
#include <cstring>

#include "strokefont/modules.h"

extern "C" __attribute__((visibility("default"))) SubcommandAdder strokefont_module_subcommand(
    const char* name) {
  if (std::strcmp(name, "edit") == 0) return strokefont::add_edit;
  return nullptr;
}
