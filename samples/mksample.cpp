// mksample SOURCE OUT: writes the sample font described by a glyph source (see sans.glyphs).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "fontfile/strokes.h"
#include "fontfile/writer.h"

namespace {

// Returns false so that a caller can report a bad line and reject it in one statement, as
// parse_line does.
bool fail(int line, const std::string& what) {
  std::cerr << "mksample: line " << line << ": " << what << "\n";
  return false;
}

// A code as 'c' or as a number (0x41, 65).
bool parse_code(const std::string& word, int& code) {
  // Quotes take the byte as it stands, so '7' is 55 while a bare 7 is 7. The unsigned cast keeps
  // bytes above 127 from turning negative.
  if (word.size() == 3 && word.front() == '\'' && word.back() == '\'') {
    code = static_cast<unsigned char>(word[1]);
    return true;
  }
  try {
    size_t used = 0;
    // Base 0 lets the prefix choose the base: 0x41 is 65 and 010 is 8. Comparing used with the
    // length refuses trailing text, as in 65x.
    code = std::stoi(word, &used, 0);
    return used == word.size() && code >= 0 && code <= 255;
  } catch (...) {
    return false;
  }
}

bool parse_stroke(const std::string& word, fontfile::STROKE& s) {
  int x = 0, y = 0;
  char op = 0, comma = 0;
  std::istringstream in(word);
  // For S10,-5 this reads S, 10, the comma and -5; the peek then refuses anything left after y.
  if (!(in >> op >> x >> comma >> y) || comma != ',' || in.peek() != EOF) return false;
  if (x < -64 || x > 63 || y < -64 || y > 63) return false;
  switch (op) {
    case 'S':
      s.opcode = 1;
      break;
    case 'M':
      s.opcode = 2;
      break;
    case 'L':
      s.opcode = 3;
      break;
    default:
      return false;
  }
  s.x = static_cast<int16_t>(x);
  s.y = static_cast<int16_t>(y);
  return true;
}

// A template because the two name arrays need not share an element type. AB is stored as A, B, 0,
// 0; a longer name is cut at four bytes, and a name of four has no closing zero.
template <typename Byte>
void copy_name(const std::string& name, std::array<Byte, 4>& out) {
  for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<Byte>(k < name.size() ? name[k] : 0);
}

bool parse_version(const std::string& v, uint8_t& major, uint8_t& minor) {
  unsigned a = 0, b = 0;
  // The parts are separate whole numbers, so 2.10 is major 2 and minor 10. On failure neither
  // output is changed.
  if (std::sscanf(v.c_str(), "%u.%u", &a, &b) != 2 || a > 255 || b > 255) return false;
  major = static_cast<uint8_t>(a);
  minor = static_cast<uint8_t>(b);
  return true;
}

bool parse_line(const std::string& line, int number, fontfile::FontDef& def) {
  std::istringstream in(line);
  std::string key;
  if (!(in >> key) || key[0] == '#') return true;
  std::string rest;
  // The rest of the line keeps its inner spaces, which text needs, and stays empty when the key
  // stands alone.
  std::getline(in >> std::ws, rest);
  if (key == "text") {
    def.text = rest;
  } else if (key == "prefix-name") {
    copy_name(rest, def.fields.font_name);
  } else if (key == "header-name") {
    copy_name(rest, def.header.fntname);
  } else if (key == "signature") {
    if (rest.size() != 1) return fail(number, "the signature is one character");
    def.header.sig = static_cast<int8_t>(rest[0]);
  } else if (key == "revision") {
    if (!parse_version(rest, def.fields.font_major, def.fields.font_minor))
      return fail(number, "a version is MAJOR.MINOR");
  } else if (key == "vrx") {
    if (!parse_version(rest, def.fields.min_major, def.fields.min_minor))
      return fail(number, "a version is MAJOR.MINOR");
  } else if (key == "cap" || key == "base" || key == "dec") {
    const int v = std::stoi(rest);
    if (v < -128 || v > 127) return fail(number, "a height is -128 to 127");
    // One range check serves all three heights; the reference picks the header field that the
    // checked value goes to.
    int8_t& field = key == "cap"    ? def.header.org_to_cap
                    : key == "base" ? def.header.org_to_base
                                    : def.header.org_to_dec;
    field = static_cast<int8_t>(v);
  } else if (key == "glyph") {
    std::istringstream words(rest);
    std::string code_word;
    int width = 0;
    fontfile::GlyphDef g;
    // Words end at white space, so a quoted space cannot be read here; its code has to be written
    // as 32 or 0x20.
    if (!(words >> code_word >> width) || !parse_code(code_word, g.code) || width < -128 ||
        width > 127)
      return fail(number, "a glyph line is: glyph CODE WIDTH STROKES");
    g.width = static_cast<int8_t>(width);
    for (std::string w; words >> w;) {
      fontfile::STROKE s{};
      if (!parse_stroke(w, s)) return fail(number, "bad stroke '" + w + "'");
      g.strokes.push_back(s);
    }
    // The closing stroke, opcode 0, is added here because parse_stroke accepts only S, M and L. A
    // glyph without strokes still gets it.
    g.strokes.push_back(fontfile::STROKE{0, 0, 0});
    def.glyphs.push_back(std::move(g));
  } else {
    return fail(number, "unknown key '" + key + "'");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mksample SOURCE OUT\n";
    return 1;
  }
  std::ifstream src(argv[1]);
  if (!src) {
    std::cerr << "mksample: cannot read " << argv[1] << "\n";
    return 1;
  }
  fontfile::FontDef def;
  int number = 0;
  // Blank and comment lines are counted too, so that a message's line number matches the source.
  for (std::string line; std::getline(src, line);)
    if (!parse_line(line, ++number, def)) return 1;
  const std::vector<uint8_t> bytes = fontfile::write_font(def);
  if (bytes.empty()) {
    std::cerr << "mksample: the glyphs do not make a valid font\n";
    return 1;
  }
  // OUT is opened only once the font bytes exist, so a bad source leaves an earlier file as it
  // was.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also catches a write that fails only then, as
  // well as a failed open.
  out.close();
  if (!out) {
    std::cerr << "mksample: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
