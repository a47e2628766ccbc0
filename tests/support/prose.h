// A text of common words in sentences and paragraphs from a fixed generator, the same words in the
// same order for the ordering's tests and its benchmarks (bench/plot.sh makes the same text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fixture {

inline constexpr const char* kProseWords[] = {
    "the",   "of",    "and",    "a",    "to",   "in",    "is",     "you",     "that",  "it",
    "he",    "was",   "for",    "on",   "are",  "as",    "with",   "his",     "they",  "at",
    "be",    "this",  "have",   "from", "or",   "one",   "had",    "by",      "word",  "but",
    "not",   "what",  "all",    "were", "when", "your",  "can",    "said",    "there", "use",
    "each",  "which", "she",    "do",   "how",  "their", "if",     "will",    "up",    "other",
    "about", "out",   "many",   "then", "them", "these", "so",     "some",    "her",   "would",
    "make",  "like",  "him",    "into", "time", "has",   "look",   "two",     "more",  "write",
    "go",    "see",   "number", "no",   "way",  "could", "people", "my",      "than",  "first",
    "water", "been",  "called", "who",  "oil",  "its",   "now",    "find",    "long",  "down",
    "day",   "did",   "get",    "come", "made", "may",   "part",   "plotter", "pen"};
inline constexpr uint32_t kProseWordCount = sizeof kProseWords / sizeof *kProseWords;

// The generator's next number (a linear congruential one), kept in `s`.
inline uint32_t next_random(uint32_t& s) {
  return s = s * 1664525u + 1013904223u;
}

// At least `bytes` of prose, its last word whole; in one line when `one_line`.
inline std::string prose(size_t bytes, bool one_line = false) {
  std::string text;
  uint32_t s = 12345;
  bool capital = true;
  while (text.size() < bytes) {
    next_random(s);
    std::string w = kProseWords[(s >> 8) % kProseWordCount];
    if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    text += w;
    const uint32_t r = (s >> 20) % 64;
    capital = r < 5;
    text += r < 4 ? ". " : r == 4 ? (one_line ? ". " : ".\n") : r < 8 ? ", " : " ";
  }
  return text;
}

}  // namespace fixture
