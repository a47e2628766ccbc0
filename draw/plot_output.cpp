#include "draw/plot_output.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace draw {

void append_mm(std::string& out, double mm) {
  // Thousandths as a whole number: exact to print, and far faster than a decimal conversion.
  const long long thousandths = std::llround(mm * 1000);
  if (thousandths < 0) out += '-';
  const unsigned long long v = thousandths < 0 ? 0ULL - static_cast<unsigned long long>(thousandths)
                                               : static_cast<unsigned long long>(thousandths);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v / 1000);
  out.append(buf, r.ptr);
  unsigned frac = static_cast<unsigned>(v % 1000);
  if (frac == 0) return;
  char digits[4] = {static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                    static_cast<char>('0' + frac % 10), 0};
  size_t n = 3;
  while (digits[n - 1] == '0') --n;
  out += '.';
  out.append(digits, n);
}

std::string format_mm(double mm) {
  std::string s;
  append_mm(s, mm);
  return s;
}

std::string one_line(std::string_view text, size_t limit) {
  std::string out;
  size_t chars = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    const bool starts_char = (b & 0xc0) != 0x80;
    if (starts_char && chars++ == limit) return out + "...";
    out += b < 0x20 || b == 0x7f ? ' ' : text[k];
  }
  return out;
}

namespace {

void append_xml(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// A comment's text for any controller: printable ASCII only, so that no parser trips on it.
std::string ascii(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xc0) == 0x80) continue;  // the rest of a character already written as '?'
    out += b >= 0x20 && b < 0x7f ? c : '?';
  }
  return out;
}

// What a writer appends to: the whole file, or a piece that goes to the sink once it is large.
class Out {
 public:
  explicit Out(const Sink* sink, size_t whole) : sink_(sink) {
    text.reserve(sink ? kPiece + kPiece / 4 : whole);
  }
  // Called between runs, so that a piece holds whole commands.
  void spill() {
    if (sink_ && text.size() >= kPiece) {
      (*sink_)(text);
      text.clear();
    }
  }
  std::string finish() {
    if (!sink_) return std::move(text);
    if (!text.empty()) (*sink_)(text);
    return {};
  }
  std::string text;

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  const Sink* sink_;
};

std::string write_svg(const Runs& runs, const SvgPlot& svg, const Sink* sink) {
  Out o(sink, 256 + runs.size() * 24 + runs.points().size() * 16);
  std::string& out = o.text;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  append_mm(out, svg.width);
  out += "mm\" height=\"";
  append_mm(out, svg.height);
  out += "mm\" viewBox=\"0 0 ";
  append_mm(out, svg.width);
  out += ' ';
  append_mm(out, svg.height);
  out += "\">\n<title>";
  append_xml(out, svg.title);
  out += "</title>\n<g fill=\"none\" stroke=\"black\" stroke-width=\"";
  append_mm(out, svg.pen_width);
  out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (size_t k = 0; k < runs.size(); ++k) {
    out += "<path d=\"";
    const auto run = runs.run(k);
    for (size_t p = 0; p < run.size(); ++p) {
      out += p == 0 ? "M" : p == 1 ? "L" : " ";
      append_mm(out, svg.origin.x + run[p].x);
      out += ' ';
      append_mm(out, svg.origin.y - run[p].y);
    }
    if (run.size() == 1) {  // a lone point: drawn as a dot
      out += "L";
      append_mm(out, svg.origin.x + run[0].x);
      out += ' ';
      append_mm(out, svg.origin.y - run[0].y);
    }
    out += "\"/>\n";
    o.spill();
  }
  out += "</g>\n</svg>\n";
  return o.finish();
}

std::string write_gcode(const Runs& runs, const GcodePlot& g, const Sink* sink) {
  Out o(sink, 256 + runs.size() * 48 + runs.points().size() * 30);
  std::string& out = o.text;
  for (const std::string& c : g.comments) out += "; " + ascii(c) + "\n";
  out += "G21\nG90\n";
  auto line = [&](std::string_view command) {
    if (command.empty()) return;
    out += command;
    out += '\n';
  };
  auto move = [&](const char* word, Vec2 p, bool feed) {
    out += word;
    out += " X";
    append_mm(out, g.at.x + p.x);
    out += " Y";
    append_mm(out, g.at.y + p.y);
    if (feed) {
      out += " F";
      append_mm(out, g.feed);
    }
    out += '\n';
  };
  line(g.pen_up);
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto run = runs.run(k);
    move("G0", run[0], false);
    line(g.pen_down);
    for (size_t p = 1; p < run.size(); ++p) move("G1", run[p], true);
    if (run.size() == 1) move("G1", run[0], true);
    line(g.pen_up);
    o.spill();
  }
  out += "G0 X0 Y0\n";
  return o.finish();
}

std::string write_hpgl(const Runs& runs, const HpglPlot& h, const Sink* sink) {
  Out o(sink, 64 + runs.size() * 24 + runs.points().size() * 12);
  std::string& out = o.text;
  char buf[24];
  auto units = [&](double mm) {
    const auto r = std::to_chars(buf, buf + sizeof buf, std::llround(mm * kHpglUnitsPerMm));
    out.append(buf, r.ptr);
  };
  auto point = [&](Vec2 p) {
    units(h.at.x + p.x);
    out += ',';
    units(h.at.y + p.y);
  };
  out += "IN;SP1;\n";
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto run = runs.run(k);
    out += "PU";
    point(run[0]);
    out += ";\nPD";
    for (size_t p = 1; p < run.size(); ++p) {
      if (p > 1) out += ',';
      point(run[p]);
    }
    if (run.size() == 1) point(run[0]);
    out += ";\n";
    o.spill();
  }
  out += "PU0,0;\nPU;SP0;\n";
  return o.finish();
}

}  // namespace

std::string plot_svg(const Runs& runs, const SvgPlot& svg) {
  return write_svg(runs, svg, nullptr);
}
void plot_svg(const Runs& runs, const SvgPlot& svg, const Sink& sink) {
  write_svg(runs, svg, &sink);
}
std::string plot_gcode(const Runs& runs, const GcodePlot& gcode) {
  return write_gcode(runs, gcode, nullptr);
}
void plot_gcode(const Runs& runs, const GcodePlot& gcode, const Sink& sink) {
  write_gcode(runs, gcode, &sink);
}
std::string plot_hpgl(const Runs& runs, const HpglPlot& hpgl) {
  return write_hpgl(runs, hpgl, nullptr);
}
void plot_hpgl(const Runs& runs, const HpglPlot& hpgl, const Sink& sink) {
  write_hpgl(runs, hpgl, &sink);
}

}  // namespace draw
