// The subcommands that need heavy libraries live in modules of their own, loaded only when one
// of them runs: pictures (render, sheet) need cairo, and with it X11, fontconfig and glib;
// outline fonts (export-otf, import-otf) need HarfBuzz, Clipper, WOFF2 and FreeType; the editor
// (edit) needs the HTTP server and, through it, OpenSSL. The others (export, compile, check,
// import-hershey, import-svg, export-svg, show, plot) then start without loading any of those.
//
// A module is a shared object beside the program in the build tree, or in the package's
// library folder (SKRIB_MODULE_DIR, relative to the program's folder) once installed; it is
// looked for there alone, never on a search path or in the working folder.
#pragma once

#include <CLI/CLI.hpp>

#include "strokefont/subcommands.h"

// What a module exports: the adder of a subcommand it holds, or null.
using SubcommandAdder = strokefont::Runner (*)(CLI::App&);
extern "C" SubcommandAdder strokefont_module_subcommand(const char* name);

namespace strokefont {

// The module's adder of the subcommand, loading the module if need be; null after saying on
// standard error why the module could not be loaded.
SubcommandAdder module_subcommand(const char* module, const char* name);

}  // namespace strokefont
