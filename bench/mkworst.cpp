// mkworst OUT: writes the costliest font the format allows to dump (see worst_font.h).
// mkworst --length BYTES OUT: the same font cut to that length, within the limits: 256 codes into
// one definition of (BYTES - 1048) / 2 words, for listings of any size.
// mkworst --hostile BYTES OUT: writes the long hostile file of that length instead.
// mkworst --shared LINES OUT, mkworst --staggered LINES OUT: the costliest fonts to outline, all
// codes in one definition of LINES random lines, at one offset or at 256.
// mkworst --dots DOTS OUT: 256 codes at staggered places in DOTS separate dots (at most 16,000).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/worst_font.h"

int main(int argc, char** argv) {
  const bool sized = argc == 4 && std::strcmp(argv[1], "--length") == 0;
  const bool hostile = argc == 4 && std::strcmp(argv[1], "--hostile") == 0;
  const bool shared = argc == 4 && std::strcmp(argv[1], "--shared") == 0;
  const bool staggered = argc == 4 && std::strcmp(argv[1], "--staggered") == 0;
  const bool dots = argc == 4 && std::strcmp(argv[1], "--dots") == 0;
  if (argc != 2 && !sized && !hostile && !shared && !staggered && !dots) {
    std::fprintf(
        stderr,
        "usage: mkworst OUT | mkworst --length BYTES OUT | mkworst --hostile BYTES OUT | "
        "mkworst --shared LINES OUT | mkworst --staggered LINES OUT | mkworst --dots DOTS OUT\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  const size_t length = argc == 4 ? std::strtoul(argv[2], nullptr, 10) : fontfile::kMaxFileLength;
  if (sized && length > fontfile::kMaxFileLength) {
    std::fprintf(stderr, "mkworst: a font within the limits is at most %lld bytes\n",
                 static_cast<long long>(fontfile::kMaxFileLength));
    return 1;
  }
  if (dots && length > 16000) {
    std::fprintf(stderr, "mkworst: a font within the limits holds at most 16000 dots\n");
    return 1;
  }
  const std::vector<uint8_t> font = shared || staggered || dots
                                        ? bench::random_lines_font(length, shared, dots)
                                        : bench::worst_font(length, !hostile);
  std::FILE* out = std::fopen(path, "wb");
  if (!out || std::fwrite(font.data(), 1, font.size(), out) != font.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "mkworst: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
