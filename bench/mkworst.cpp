// mkworst OUT: writes the costliest font the format allows to dump (see worst_font.h).
// mkworst --hostile BYTES OUT: writes the long hostile file of that length instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/worst_font.h"

int main(int argc, char** argv) {
  const bool hostile = argc == 4 && std::strcmp(argv[1], "--hostile") == 0;
  if (argc != 2 && !hostile) {
    std::fprintf(stderr, "usage: mkworst OUT | mkworst --hostile BYTES OUT\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  const std::vector<uint8_t> font =
      hostile ? bench::worst_font(std::strtoul(argv[2], nullptr, 10), false) : bench::worst_font();
  std::FILE* out = std::fopen(path, "wb");
  if (!out || std::fwrite(font.data(), 1, font.size(), out) != font.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "mkworst: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
