/*
 * Opens a module's shared object at run time and asks it, through one C function, for the adder of
 * a subcommand. module_subcommand gets the handle from load, which keeps it for later calls. Both
 * print their own failures, so a caller only tests for null. Handles are never closed, because the
 * adders returned are code inside the module.
 */
#include "strokefont/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifndef SKRIB_MODULE_DIR
#define SKRIB_MODULE_DIR "."
#endif

namespace strokefont {

namespace {

// The folder of the running program, from the kernel rather than argv[0].
std::string program_folder() {
  std::vector<char> path(4096);
  // readlink adds no terminating zero, so the string is built from the length it returns.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  const std::string exe(path.data(), static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

void* load(const std::string& module) {
  // Failures are kept too, as null, so a module that cannot be loaded is tried and reported once.
  static std::map<std::string, void*> loaded;
  if (const auto it = loaded.find(module); it != loaded.end()) return it->second;
  const std::string file = "strokefont-" + module + ".so", here = program_folder();
  std::string why;
  for (const std::string& folder : {here, here + "/" + SKRIB_MODULE_DIR}) {
    const std::string path = folder + "/" + file;
    if (::access(path.c_str(), F_OK) != 0) continue;
    // RTLD_LOCAL keeps the modules apart, as they export a function of the same name. RTLD_NOW
    // makes an unresolved function fail here, not in the middle of a command.
    if (void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return loaded[module] = h;
    why = ::dlerror();
    // The first folder that has the file decides: if it does not load, its own error is reported
    // and the other folder is not tried.
    break;
  }
  if (why.empty())
    why = file + " is neither in " + here + " nor in " + here + "/" + SKRIB_MODULE_DIR;
  std::cerr << "strokefont: cannot load the " << module << " module: " << why << "\n";
  return loaded[module] = nullptr;
}

}  // namespace

SubcommandAdder module_subcommand(const char* module, const char* name) {
  void* h = load(module);
  if (!h) return nullptr;
  const auto lookup = reinterpret_cast<SubcommandAdder (*)(const char*)>(
      ::dlsym(h, "strokefont_module_subcommand"));
  SubcommandAdder add = lookup ? lookup(name) : nullptr;
  if (!add)
    std::cerr << "strokefont: the " << module << " module has no subcommand " << name << "\n";
  return add;
}

}  // namespace strokefont
