// mkworst OUT: writes the costliest font the format allows to dump (see worst_font.h).
#include <cstdio>

#include "bench/worst_font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkworst OUT\n");
    return 1;
  }
  const std::vector<uint8_t> font = bench::worst_font();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(font.data(), 1, font.size(), out) != font.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "mkworst: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
