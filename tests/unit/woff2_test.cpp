// The WOFF2 container: its library's messages are caught without the process's standard error
// being pointed anywhere else, so that what another thread writes there meanwhile arrives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "fontfile/files.h"
#include "fontfile/load.h"
#include "formats/otf.h"
#include "support/fixture.h"

namespace {

// Points descriptor 2 at a temporary file, compresses one font twenty times while a second thread
// writes short lines to that descriptor, then compares the newlines in the file with the writes
// that succeeded.
TEST(Woff2, AnotherThreadsStandardErrorArrivesWhileFontsAreCompressed) {
  const auto bytes = fontfile::read_file(SAMPLE_FONT);
  ASSERT_TRUE(bytes.ok());
  const auto font = fontfile::load_font(fontfile::ByteView(bytes->data(), bytes->size()));
  formats::OutlineFontOptions options;
  options.container = formats::OutlineContainer::Woff2;

  const std::string log = fixture::temp_dir() + "/woff2-stderr.txt";
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  std::FILE* f = std::fopen(log.c_str(), "w");
  ASSERT_TRUE(f);
  ::dup2(::fileno(f), STDERR_FILENO);
  std::atomic<bool> done{false};
  int written = 0;
  std::thread other([&] {
    // Runs until the last compression ends, and for at least 200 lines however soon that is.
    while (!done.load() || written < 200) {
      if (::write(STDERR_FILENO, "x\n", 2) == 2) ++written;
      std::this_thread::yield();
    }
  });
  bool all_made = true;
  // The call stands left of `&&`, so a failed round doesn't skip the later ones.
  for (int k = 0; k < 20; ++k) all_made = formats::outline_font(font, options).ok() && all_made;
  done = true;
  // Joining before the descriptor is restored keeps the last lines in the log, and makes the plain
  // int `written` readable here.
  other.join();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(f);

  EXPECT_TRUE(all_made);
  const std::string text = fixture::read_file(log);
  size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  // An extra line from elsewhere fails this too: 250 writes plus one gives 251.
  EXPECT_EQ(lines, static_cast<size_t>(written)) << "every line the other thread wrote arrived";
  EXPECT_EQ(text.find("Compressed"), std::string::npos) << "the library's own words are caught";
}

}  // namespace
