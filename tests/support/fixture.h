// Small font files for tests, assembled byte by byte so that broken ones can be made too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

// A prefix record: the text, the 0x1a byte, the FHEADER bytes, zero padding to 128 bytes.
Bytes prefix(const std::string& text = "T", uint16_t header_size = 0x80,
             const std::string& name = "NAME", uint16_t font_size = 0);

// A header record with the given first code and nchrs; the other fields are fixed test values.
Bytes header(uint8_t first, int16_t nchrs);

struct Font {
  Bytes prefix_bytes = prefix();
  uint8_t first = 0x41;
  std::vector<uint16_t> offsets;
  std::vector<uint8_t> widths;   // one per offset; missing ones are 0
  Bytes area;                    // the stroke definition area
  std::optional<int16_t> nchrs;  // when not given, as many as there are offsets

  Bytes bytes() const;
};

// Writes bytes to a fresh file under the test's temporary folder and returns its path.
std::string write_temp(const std::string& name, const Bytes& bytes);
std::string temp_dir();
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace fixture
