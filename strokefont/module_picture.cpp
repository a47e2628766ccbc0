// The picture module: the subcommands that draw through cairo.
#include <cstring>

#include "strokefont/modules.h"

extern "C" __attribute__((visibility("default"))) SubcommandAdder strokefont_module_subcommand(
    const char* name) {
  if (std::strcmp(name, "render") == 0) return strokefont::add_render;
  if (std::strcmp(name, "sheet") == 0) return strokefont::add_sheet;
  return nullptr;
}
