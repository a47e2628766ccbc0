// The Python module skrib: fonts read, converted, checked and drawn through the fontfile,
// formats and draw libraries. The module only turns Python values into the libraries' and back,
// and their errors into exceptions; the work is theirs.
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docs.h"
#include "draw/layout.h"
#include "draw/lengths.h"
#include "draw/picture.h"
#include "draw/plot_job.h"
#include "draw/render.h"
#include "draw/render_job.h"
#include "draw/sheet.h"
#include "fontfile/files.h"
#include "fontfile/lines.h"
#include "fontfile/load.h"
#include "fontfile/writer.h"
#include "formats/cad_font.h"
#include "formats/check.h"
#include "formats/code_choice.h"
#include "formats/encoding.h"
#include "formats/file_kind.h"
#include "formats/glyph_names.h"
#include "formats/hershey.h"
#include "formats/json_form.h"
#include "formats/otf.h"
#include "formats/otf_import.h"
#include "formats/svg_font.h"
#include "formats/svg_path.h"
#include "formats/text.h"

namespace py = pybind11;

namespace skrib_python {

namespace {

// ---- errors ---------------------------------------------------------------------------------

[[noreturn]] void raise_value_error(const std::string& message) {
  throw py::value_error(message);
}

// A setting the libraries name as this module's argument that gives it: cap with 20 is cap=20,
// strokes with outline is strokes="outline", the switch skip_unfit is skip_unfit=True.
std::string argument_spelling(const fontfile::Mention& m) {
  if (m.flag) return m.parameter + "=True";
  if (m.value.empty()) return m.parameter;
  const bool number = m.value.find_first_not_of("0123456789.-") == std::string::npos;
  return m.parameter + "=" + (number ? m.value : "\"" + m.value + "\"");
}

// A library's error in this module's words.
std::string error_text(const fontfile::Error& e) {
  return e.text(argument_spelling);
}

// What is said of a glyph an import left out.
std::string skipped_text(const formats::SkippedGlyph& s) {
  return "skipped " + s.glyph + ": " + s.reason.spelled(argument_spelling);
}

[[noreturn]] void raise_os_error(const fontfile::Error& e, const py::object& filename) {
  // OSError(errno, text, filename) becomes the subclass the errno names (FileNotFoundError, ...).
  const int number = e.system_error ? e.system_error : EIO;
  py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(number, e.message, filename);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// The warning category of what the command says on standard error and still does.
py::object& font_warning() {
  static py::object category;
  return category;
}

void warn(const std::string& message) {
  if (PyErr_WarnEx(font_warning().ptr(), message.c_str(), 1) != 0) throw py::error_already_set();
}

// ---- encodings ------------------------------------------------------------------------------

formats::Encoding encoding_of(const std::string& name) {
  const formats::Result<formats::Encoding> e = formats::find_encoding(name);
  if (!e.ok()) raise_value_error("encoding: " + e.error().message);
  return e.value();
}

std::optional<int> code_of_char(const std::string& character, const std::string& encoding) {
  const auto cp = formats::single_char(character);
  if (!cp) raise_value_error("\"" + character + "\" is not one character");
  return formats::char_to_code(*cp, encoding_of(encoding));
}

std::optional<std::string> char_of_code(int code, const std::string& encoding) {
  const formats::Encoding e = encoding_of(encoding);
  if (code < 0 || code > 0xff) return std::nullopt;
  const auto cp = formats::code_to_char(code, e);
  if (!cp) return std::nullopt;
  return formats::utf8_of(*cp);
}

// The code page a call on a font reads its codes by: `encoding` when given, else the one the
// font's Encoding line names (Latin-1 without one). A given one that differs from the font's,
// or a line that names none, is said in a FontWarning, as the command says it.
formats::Encoding font_encoding(const fontfile::LoadedFont& font,
                                const std::optional<std::string>& encoding) {
  std::vector<formats::Says> notes;
  const formats::Encoding e = formats::font_encoding(
      font.text_bytes(),
      encoding ? std::optional<formats::Encoding>(encoding_of(*encoding)) : std::nullopt, notes);
  for (const formats::Says& n : notes) warn(n.spelled(argument_spelling));
  return e;
}

// ---- glyphs ---------------------------------------------------------------------------------

struct Glyph {
  int code = 0;
  int width = 0;
  std::vector<fontfile::STROKE> strokes;
  // The strokes and lines as Python lists, built on first use; each caller gets a copy, so that
  // what one does to its list reaches no other.
  mutable py::object strokes_list, lines_list;
};

Glyph glyph_of(const fontfile::Glyph& g) {
  Glyph out;
  out.code = g.code;
  out.width = g.width;
  out.strokes = g.strokes;
  return out;
}

// A polyline as a tuple of (x, y) tuples: a value no caller can change, so that one built
// once can be handed to every caller.
py::tuple points_of(const fontfile::Polyline& line) {
  py::tuple points(line.size());
  for (size_t k = 0; k < line.size(); ++k) points[k] = py::make_tuple(line[k].x, line[k].y);
  return points;
}

py::list lines_of(const std::vector<fontfile::Polyline>& lines) {
  py::list out;
  for (const fontfile::Polyline& line : lines) out.append(points_of(line));
  return out;
}

// A new list holding the same items: tuples, which no one can change.
py::list copy_of(const py::object& list) {
  return py::reinterpret_steal<py::list>(PyList_GetSlice(list.ptr(), 0, PY_SSIZE_T_MAX));
}

py::list strokes_of(const Glyph& g) {
  if (!g.strokes_list) {
    py::list out;
    for (const fontfile::STROKE& s : g.strokes) out.append(py::make_tuple(s.opcode, s.x, s.y));
    g.strokes_list = std::move(out);
  }
  return copy_of(g.strokes_list);
}

py::list glyph_lines_of(const Glyph& g) {
  if (!g.lines_list) g.lines_list = lines_of(fontfile::glyph_lines(g.strokes));
  return copy_of(g.lines_list);
}

// Each pen-down run as moveTo, lineTo..., endPath: the lines are open.
void draw_glyph(const Glyph& g, const py::object& pen) {
  const py::object move_to = pen.attr("moveTo");
  const py::object line_to = pen.attr("lineTo");
  const py::object end_path = pen.attr("endPath");
  for (const fontfile::Polyline& line : fontfile::glyph_lines(g.strokes)) {
    move_to(py::make_tuple(line.front().x, line.front().y));
    for (size_t k = 1; k < line.size(); ++k) line_to(py::make_tuple(line[k].x, line[k].y));
    end_path();
  }
}

std::string glyph_repr(const Glyph& g) {
  return "<skrib.Glyph " + formats::code_name(g.code) + " width=" + std::to_string(g.width) + ", " +
         std::to_string(g.strokes.size()) + " strokes>";
}

// ---- the records, as the JSON form writes their fields ---------------------------------------

struct Prefix {
  py::dict fields;
};
struct Header {
  py::dict fields;
};

template <class Record>
std::string record_repr(const char* name, const Record& r) {
  std::string out = std::string(name) + "(";
  bool first = true;
  for (const auto& [key, value] : r.fields) {
    if (!first) out += ", ";
    out += std::string(py::str(key));
    out += '=';
    out += std::string(py::repr(value));
    first = false;
  }
  return out + ")";
}

struct FieldDoc {
  const char* name;
  const char* doc;
};

template <class Record>
void add_record_class(py::module_& m, const char* name, const char* doc,
                      std::initializer_list<FieldDoc> fields) {
  py::class_<Record> c(m, name, doc);
  for (const FieldDoc& f : fields) {
    const std::string key = f.name;
    c.def_property_readonly(
        f.name, [key](const Record& r) { return r.fields[py::str(key)]; }, f.doc);
  }
  c.def(
      "to_dict", [](const Record& r) { return r.fields.attr("copy")(); },
      "The fields as a new dict, in the JSON form's order.");
  c.def("__repr__", [name](const Record& r) { return record_repr(name, r); });
  c.def("__eq__", [](const Record& a, const Record& b) { return a.fields.equal(b.fields); });
}

// ---- fonts ----------------------------------------------------------------------------------

class Font {
 public:
  explicit Font(const std::vector<uint8_t>& bytes)
      : font_(fontfile::load_font(fontfile::ByteView(bytes.data(), bytes.size()))) {}

  const fontfile::LoadedFont& loaded() const { return font_; }

  // The Glyph of a code the font defines, made once: font[c] is font[c].
  py::object glyph_object(int code) const {
    const fontfile::Glyph* g = font_.glyph(code);
    if (!g) return py::none();
    py::object& kept = glyphs_[static_cast<size_t>(code) & 0xff];
    if (!kept) kept = py::cast(glyph_of(*g));
    return kept;
  }
  py::bytes bytes() const {
    return py::bytes(reinterpret_cast<const char*>(font_.file.data()), font_.file.size());
  }

  // The text, prefix and header as the JSON form has them, read once.
  const py::dict& records() const {
    if (!records_) {
      const py::object loads = py::module_::import("json").attr("loads");
      records_ = loads(formats::export_records_json(font_)).cast<py::dict>();
    }
    return *records_;
  }

 private:
  fontfile::LoadedFont font_;
  mutable std::optional<py::dict> records_;
  mutable std::array<py::object, 256> glyphs_;
};

Font font_of_def(const fontfile::FontDef& def) {
  auto written = fontfile::write_font(def);
  if (!written.ok()) raise_value_error(error_text(written.error()));
  return Font(std::move(written->bytes));
}

Font font_of_buffer(const py::buffer& data) {
  const py::buffer_info info = data.request();
  const auto* first = static_cast<const uint8_t*>(info.ptr);
  const auto length = static_cast<size_t>(info.size * info.itemsize);
  if (!PyBuffer_IsContiguous(info.view(), 'C'))
    throw py::value_error("data: not a contiguous buffer");
  return Font(std::vector<uint8_t>(first, first + length));
}

// A path as the system takes it: str (encoded as os.fsencode does), bytes or os.PathLike. A NUL
// would cut it short, so it is refused as open() refuses it.
std::string path_of(const py::object& path, py::object& name) {
  const py::module_ os = py::module_::import("os");
  name = os.attr("fspath")(path);
  const std::string file = os.attr("fsencode")(name).cast<std::string>();
  if (file.find('\0') != std::string::npos) raise_value_error("path: embedded null byte");
  return file;
}

Font load_font(const py::object& path) {
  py::object name;
  const std::string file = path_of(path, name);
  auto bytes = fontfile::read_file(file);
  if (!bytes) raise_os_error(bytes.error(), name);
  const std::string_view head(reinterpret_cast<const char*>(bytes->data()),
                              std::min<size_t>(bytes->size(), 512));
  if (const formats::FileKind kind = formats::file_kind(head);
      kind != formats::FileKind::StrokedFont && kind != formats::FileKind::Unknown) {
    std::string why = formats::valid_utf8(name.attr("__str__")().cast<std::string>()) + " is " +
                      formats::file_kind_name(kind) + ", not a stroked font file";
    if (const char* reader = formats::reader_of(kind).python)
      why += std::string("; ") + reader + " reads it";
    raise_value_error("Font.load: " + why);
  }
  return Font(std::move(bytes).value());
}

void save_font(const Font& f, const py::object& path) {
  py::object name;
  const std::string file = path_of(path, name);
  const std::vector<uint8_t>& bytes = f.loaded().file;
  if (const fontfile::Status saved = fontfile::save_file(file, bytes); !saved)
    raise_os_error(saved.error(), name);
}

Font from_json(const std::string& text) {
  const auto r = formats::compile_json(text);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  return Font(r.value());
}

Font import_hershey(const std::string& text, const std::string& name) {
  const auto r = formats::import_hershey(text, name);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  return font_of_def(r.value());
}

// A whole number's value, or nothing when it lies beyond what a long long holds.
std::optional<long long> int_value(const py::object& v) {
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
  if (overflow != 0) return std::nullopt;
  if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
  return n;
}

// A one-character str's code point (a lone surrogate too), after refusing any other length.
char32_t char_of_str(const py::object& key, const char* what) {
  if (py::len(key) != 1) {
    const std::string shown = py::len(key) > 20
                                  ? "a str of " + std::to_string(py::len(key)) + " characters"
                                  : py::repr(key).cast<std::string>();
    raise_value_error(std::string(what) + " is an int or a one-character str, not " + shown);
  }
  return static_cast<char32_t>(PyUnicode_ReadChar(key.ptr(), 0));
}

[[noreturn]] void raise_not_a_code(const py::object& key, const char* what) {
  throw py::type_error(std::string(what) + " is an int or a one-character str, not " +
                       Py_TYPE(key.ptr())->tp_name);
}

// A code given as an int, or as a one-character str of Latin-1; nothing when it is no code of
// a font (an int past 0..255, a character past U+00FF).
std::optional<int> code_of(const py::object& key) {
  if (py::isinstance<py::str>(key)) {
    const char32_t cp = char_of_str(key, "a code");
    if (cp > 0xff) return std::nullopt;
    return static_cast<int>(cp);
  }
  if (!py::isinstance<py::int_>(key) || py::isinstance<py::bool_>(key))
    raise_not_a_code(key, "a code");
  const auto code = int_value(key);
  if (!code || *code < 0 || *code > 0xff) return std::nullopt;
  return static_cast<int>(*code);
}

// A code an import is asked for: an int 0 to 255, or one character, its code in the encoding.
int code_in(const py::object& v, formats::Encoding encoding, const char* what) {
  if (py::isinstance<py::str>(v)) {
    const char32_t cp = char_of_str(v, what);
    const bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
    const auto code = surrogate ? std::optional<int>() : formats::char_to_code(cp, encoding);
    if (!code)
      raise_value_error(std::string(what) + ": " + py::repr(v).cast<std::string>() +
                        " has no code in " + formats::encoding_name(encoding));
    return *code;
  }
  if (!py::isinstance<py::int_>(v) || py::isinstance<py::bool_>(v)) raise_not_a_code(v, what);
  const auto code = int_value(v);
  if (!code || *code < 0 || *code > 0xff)
    raise_value_error(std::string(what) + ": " + py::str(v).cast<std::string>().substr(0, 40) +
                      " is not a code (0 to 255)");
  return static_cast<int>(*code);
}

// The codes import_svg is asked for: codes (a list in a str, as the command's --codes, or
// codes one by one) or first and last.
formats::CodeSet codes_asked(const py::object& codes, const py::object& first,
                             const py::object& last, formats::Encoding encoding) {
  if (!codes.is_none() && (!first.is_none() || !last.is_none()))
    raise_value_error(
        "codes: a list of codes takes the place of first and last; give one or the "
        "other");
  if (py::isinstance<py::str>(codes)) {
    const auto r = formats::code_list(codes.cast<std::string>(), encoding);
    if (!r.ok()) raise_value_error(error_text(r.error()));
    return r.value();
  }
  if (!codes.is_none()) {
    if (!py::isinstance<py::iterable>(codes))
      throw py::type_error(std::string("codes is a str or an iterable of codes, not ") +
                           Py_TYPE(codes.ptr())->tp_name);
    formats::CodeSet set;
    for (const py::handle c : codes)
      set.set(
          static_cast<size_t>(code_in(py::reinterpret_borrow<py::object>(c), encoding, "codes")));
    return set;
  }
  const int lo = first.is_none() ? 0 : code_in(first, encoding, "first");
  const int hi = last.is_none() ? 255 : code_in(last, encoding, "last");
  const auto r = formats::codes_between(lo, hi, py::str(first).cast<std::string>(),
                                        py::str(last).cast<std::string>());
  if (!r.ok()) raise_value_error(error_text(r.error()));
  return r.value();
}

int cap_asked(const py::object& cap) {
  if (!py::isinstance<py::str>(cap) &&
      (!py::isinstance<py::int_>(cap) || py::isinstance<py::bool_>(cap)))
    throw py::type_error(std::string("cap is an int or \"auto\", not ") +
                         Py_TYPE(cap.ptr())->tp_name);
  const std::string text = py::str(cap).cast<std::string>();
  const auto r = formats::svg_cap_named(text.size() > 40 ? text.substr(0, 40) + "..." : text);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  return r.value();
}

Font import_svg(const std::string& text, const py::object& cap, const py::object& first,
                const py::object& last, const py::object& codes,
                const std::optional<std::string>& encoding, const std::string& name,
                bool skip_unfit) {
  formats::SvgImportOptions o;
  // No cap: a file strokefont wrote keeps the grid it was drawn on, any other is scaled to 21.
  o.own_grid = cap.is_none();
  o.cap = cap.is_none() ? 21 : cap_asked(cap);
  // No encoding: the one the file records, as the command takes it.
  std::vector<formats::Says> notes;
  o.encoding = formats::svg_font_encoding(
      text, encoding ? std::optional<formats::Encoding>(encoding_of(*encoding)) : std::nullopt,
      notes);
  for (const formats::Says& n : notes) warn(n.spelled(argument_spelling));
  o.codes = codes_asked(codes, first, last, o.encoding);
  o.skip_unfit = skip_unfit;
  o.source_name = name;
  const auto r = formats::import_svg(text, o);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  for (const std::string& n : r->notes) warn(n);
  for (const formats::SkippedGlyph& s : r->skipped) warn(skipped_text(s));
  return font_of_def(r->font);
}

Font import_otf(const py::buffer& data, const py::object& cap, const std::string& strokes,
                long face, const py::object& first, const py::object& last, const py::object& codes,
                const std::string& encoding, const std::string& name, bool skip_unfit) {
  formats::OtfImportOptions o;
  if (strokes == "single")
    o.strokes = formats::OtfStrokes::SingleStroke;
  else if (strokes == "outline")
    o.strokes = formats::OtfStrokes::Outline;
  else if (strokes == "centerline")
    o.strokes = formats::OtfStrokes::CentreLine;
  else
    raise_value_error("strokes: '" + strokes.substr(0, 40) +
                      "' is not a way to make strokes: give single, outline or centerline");
  o.cap = cap_asked(cap);
  o.encoding = encoding_of(encoding);
  o.codes = codes_asked(codes, first, last, o.encoding);
  o.skip_unfit = skip_unfit;
  o.face = face;
  o.source_name = name;
  const py::buffer_info info = data.request();
  if (!PyBuffer_IsContiguous(info.view(), 'C'))
    throw py::value_error("data: not a contiguous buffer");
  const std::string_view bytes(static_cast<const char*>(info.ptr),
                               static_cast<size_t>(info.size * info.itemsize));
  const auto r = formats::import_otf(bytes, o);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  for (const std::string& n : r->notes) warn(n);
  for (const formats::SkippedGlyph& s : r->skipped) warn(skipped_text(s));
  return font_of_def(r->font);
}

// ---- CAD stroke fonts -----------------------------------------------------------------------

// A font from an LFF or CXF font's text, as import-lff and import-cxf make it.
Font import_cad(formats::CadFormat format, const std::string& text, const py::object& cap,
                const py::object& first, const py::object& last, const py::object& codes,
                const std::string& encoding, const std::string& name, bool skip_unfit) {
  formats::CadImportOptions o;
  o.cap = cap_asked(cap);
  o.encoding = encoding_of(encoding);
  o.codes = codes_asked(codes, first, last, o.encoding);
  o.skip_unfit = skip_unfit;
  o.source_name = name;
  const auto r = formats::import_cad(text, format, o);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  for (const std::string& n : r.value().notes) warn(n);
  for (const formats::SkippedGlyph& s : r.value().skipped) warn(skipped_text(s));
  if (const size_t n = r.value().lacking.size())
    warn(std::to_string(n) + (n == 1 ? " character" : " characters") + " of " +
         formats::encoding_name(o.encoding) + " not in the file");
  return font_of_def(r.value().font);
}

std::string export_svg(const Font& f, const py::object& units,
                       const std::optional<std::string>& encoding) {
  int u = 0;
  if (!units.is_none()) {
    u = units.cast<int>();
    if (u < formats::kMinSvgUnits || u > formats::kMaxSvgUnits)
      raise_value_error("units: " + std::to_string(u) + " is outside " +
                        std::to_string(formats::kMinSvgUnits) + ".." +
                        std::to_string(formats::kMaxSvgUnits));
  }
  const formats::Encoding enc = font_encoding(f.loaded(), encoding);
  const formats::SvgExport e = formats::export_svg_font(f.loaded(), u, enc);
  if (const std::string why = formats::left_out_warning(e, enc); !why.empty()) warn(why);
  return e.svg;
}

py::bytes export_otf(const Font& f, const std::string& format, const py::object& weight,
                     int units_per_em, const std::string& family, const std::string& style,
                     const std::optional<std::string>& encoding, bool single_line,
                     const py::object& created) {
  formats::OutlineFontOptions o;
  if (format == "woff2")
    o.container = formats::OutlineContainer::Woff2;
  else if (format != "ttf")
    raise_value_error("format: \"" + format + "\" is not ttf or woff2");
  if (!weight.is_none()) {
    if (single_line) raise_value_error("weight: a single-line font has no pen");
    o.weight = weight.cast<double>();
  }
  o.units_per_em = units_per_em;
  o.family = family;
  o.style = style;
  o.encoding = font_encoding(f.loaded(), encoding);
  o.single_line = single_line;
  if (!created.is_none()) o.created = created.cast<int64_t>();
  const auto r = formats::outline_font(f.loaded(), o);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  for (const formats::Error& w : r.value().warnings) warn(error_text(w));
  const std::vector<uint8_t>& b = r.value().bytes;
  return py::bytes(reinterpret_cast<const char*>(b.data()), b.size());
}

py::list check_font(const Font& f, const py::object& finding_class) {
  py::list out;
  for (const formats::Finding& x : formats::check_font(f.loaded()))
    out.append(finding_class(x.pos, x.is_error ? "error" : "warning", x.text));
  return out;
}

// ---- pictures -------------------------------------------------------------------------------

draw::Format format_of(const std::string& name) {
  const auto f = draw::format_named(name);
  if (!f) raise_value_error("format: \"" + name + "\" is not png, svg or pdf");
  return *f;
}

draw::Align align_of(const std::string& name) {
  if (name != "left" && name != "center" && name != "right" && name != "justify")
    raise_value_error("align: \"" + name + "\" is not left, center, right or justify");
  return draw::align_named(name);
}

draw::Style style_of(const std::string& fg, const py::object& bg) {
  const auto s = draw::style_of_colors(fg, bg.is_none() ? "none" : bg.cast<std::string>());
  if (!s.ok()) raise_value_error(error_text(s.error()));
  return s.value();
}

py::bytes bytes_of_picture(const draw::Picture& p, draw::Format f) {
  const auto r = draw::encode_picture(p, f);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  return py::bytes(r.value());
}

// The fonts of fallback= (an iterable of Font, or None), held for as long as `held` lives.
std::vector<draw::LayoutFont> fallback_fonts(const py::object& fallback,
                                             std::vector<py::object>& held) {
  std::vector<draw::LayoutFont> out;
  if (fallback.is_none()) return out;
  if (py::isinstance<Font>(fallback))
    throw py::type_error("fallback is an iterable of Font (a list, say), not one Font");
  for (const py::handle item : py::iter(fallback)) {
    if (!py::isinstance<Font>(item))
      throw py::type_error(std::string("fallback holds Font objects, not ") +
                           Py_TYPE(item.ptr())->tp_name);
    held.push_back(py::reinterpret_borrow<py::object>(item));
    const Font& font = item.cast<const Font&>();
    out.push_back({&font.loaded(), font_encoding(font.loaded(), std::nullopt)});
  }
  return out;
}

draw::TextLayout set_text(const Font& f, const std::string& text,
                          const std::optional<std::string>& encoding, const py::object& fallback) {
  std::vector<py::object> held;
  std::vector<draw::LayoutFont> fonts{{&f.loaded(), font_encoding(f.loaded(), encoding)}};
  for (const draw::LayoutFont& more : fallback_fonts(fallback, held)) fonts.push_back(more);
  draw::TextLayout t = draw::layout_text(fonts, text);
  for (const std::string& w : draw::missing_warnings(t, draw::MissingDrawn::kNothing)) warn(w);
  return t;
}

py::bytes render(const Font& f, const std::string& text, double size, const std::string& format,
                 bool guides, double weight, const std::string& fg, const py::object& bg,
                 const std::optional<std::string>& encoding, double width, const std::string& align,
                 double letter_spacing, const py::object& fallback) {
  draw::RenderJob job;
  std::vector<py::object> held;
  job.fallbacks = fallback_fonts(fallback, held);
  job.picture.size = size;
  job.picture.guides = guides;
  job.picture.weight = weight;
  job.format = format_of(format);
  job.fg = fg;
  job.bg = bg.is_none() ? "none" : bg.cast<std::string>();
  job.width = width;
  job.letter_spacing = letter_spacing;
  job.align = align_of(align);
  job.encoding = font_encoding(f.loaded(), encoding);
  const auto r = draw::render_job(f.loaded(), text, job);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  for (const std::string& w : r.value().warnings) warn(w);
  return py::bytes(r.value().bytes);
}

py::bytes sheet(const Font& f, const std::string& format, double weight, const std::string& fg,
                const py::object& bg, const std::optional<std::string>& encoding) {
  draw::RenderSettings settings;
  settings.weight = weight;
  if (const auto e = draw::render_settings_problem(settings)) raise_value_error(error_text(*e));
  const draw::Format fmt = format_of(format);
  const draw::Style style = style_of(fg, bg);
  const formats::Encoding enc = font_encoding(f.loaded(), encoding);
  return bytes_of_picture(draw::sheet_picture(f.loaded(), weight, style, enc), fmt);
}

// ---- plotting ------------------------------------------------------------------------------

[[noreturn]] void raise_not_a_length(const py::object& v, const std::string& name) {
  throw py::type_error(name + " is a number of mm or a str with a unit, not " +
                       Py_TYPE(v.ptr())->tp_name);
}

// A length: a number of millimetres, or a str with a unit as the command takes it ("5mm",
// "0.5in", "12pt"). The job bounds it.
double length_arg(const py::object& v, const std::string& name) {
  if (py::isinstance<py::str>(v)) {
    const std::string text = v.cast<std::string>();
    const auto mm = draw::parse_length(text);
    if (!mm)
      raise_value_error(name + ": " + py::repr(py::str(text.substr(0, 40))).cast<std::string>() +
                        " is not a length (a number with mm, cm, in or pt; mm when bare)");
    return *mm;
  }
  if (py::isinstance<py::bool_>(v) ||
      !(py::isinstance<py::int_>(v) || py::isinstance<py::float_>(v)))
    raise_not_a_length(v, name);
  return v.cast<double>();
}

// Two lengths: (x, y), or "X,Y" as the command's --at takes it.
draw::LengthPair pair_arg(const py::object& v, const std::string& name) {
  if (py::isinstance<py::str>(v)) {
    const std::string text = v.cast<std::string>();
    const auto at = draw::parse_length_pair(text);
    if (!at)
      raise_value_error(name + ": " + py::repr(py::str(text.substr(0, 40))).cast<std::string>() +
                        " is not X,Y, two lengths (mm when bare)");
    return *at;
  }
  if (!py::isinstance<py::sequence>(v) || py::len(v) != 2)
    throw py::type_error(name + " is (x, y), two lengths, or a str \"X,Y\"");
  const py::sequence xy = v.cast<py::sequence>();
  return {length_arg(xy[0], name), length_arg(xy[1], name)};
}

std::optional<draw::PageSize> page_arg(const py::object& v) {
  if (v.is_none()) return std::nullopt;
  if (py::isinstance<py::str>(v)) {
    const std::string text = v.cast<std::string>();
    const auto page = draw::parse_page(text);
    if (!page)
      raise_value_error("page: " + py::repr(py::str(text.substr(0, 40))).cast<std::string>() +
                        " is not A3, A4, A5, letter or WxH with a unit");
    return page;
  }
  const draw::LengthPair wh = pair_arg(v, "page");
  return draw::PageSize{wh.x, wh.y};
}

template <class T>
T named_arg(const std::optional<T>& value, const char* name, const std::string& given,
            const char* choices) {
  if (!value)
    raise_value_error(std::string(name) + ": \"" + given.substr(0, 40) + "\" is not " + choices);
  return *value;
}

// The font a plot is of: a Font, or a path to load one from; the name the file's comments give
// it (the path, as the command gives it, or the font's own name).
std::pair<py::object, std::string> font_arg(const py::object& font) {
  if (py::isinstance<Font>(font))
    return {font,
            py::str(font.cast<const Font&>().records()["prefix"]["name"]).cast<std::string>()};
  py::object loaded = py::cast(load_font(font));
  return {loaded, py::str(py::module_::import("os").attr("fspath")(font)).cast<std::string>()};
}

// plot's and plot_runs' keyword arguments, each a setting of the job under the command's
// option's name; None or left out is the job's own.
class PlotArgs {
 public:
  explicit PlotArgs(const py::kwargs& kw) {
    for (const auto& [key, value] : kw) {
      const std::string name = py::str(key);
      if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
        throw py::type_error("plot() got an unexpected keyword argument '" + name + "'");
      if (!value.is_none()) given_[name] = py::reinterpret_borrow<py::object>(value);
    }
  }
  const py::object* operator[](const std::string& name) const {
    const auto it = given_.find(name);
    return it == given_.end() ? nullptr : &it->second;
  }
  std::optional<std::string> text(const char* name) const {
    const py::object* v = (*this)[name];
    return v ? std::optional<std::string>(v->cast<std::string>()) : std::nullopt;
  }
  std::optional<double> number(const char* name) const {
    const py::object* v = (*this)[name];
    return v ? std::optional<double>(v->cast<double>()) : std::nullopt;
  }
  std::optional<double> length(const char* name) const {
    const py::object* v = (*this)[name];
    return v ? std::optional<double>(length_arg(*v, name)) : std::nullopt;
  }

 private:
  static constexpr const char* kNames[] = {
      "height",    "width",       "align",     "letter_spacing", "line_spacing", "order",
      "at",        "machine",     "pen_up",    "pen_down",       "dwell",        "power",
      "feed",      "travel_feed", "preamble",  "postamble",      "inch",         "page",
      "landscape", "margin",      "pen_width", "encoding",       "dxf",          "layer",
      "circle",    "angle",       "inside",    "mirror",         "rotate",       "copies",
      "gap",       "fallback",    "along"};
  std::map<std::string, py::object> given_;
  mutable std::vector<py::object> held_;  // the fallback fonts, for as long as the call lasts

 public:
  std::vector<draw::LayoutFont> fallbacks() const {
    const py::object* f = (*this)["fallback"];
    return f ? fallback_fonts(*f, held_) : std::vector<draw::LayoutFont>();
  }
};

draw::PlotJob plot_job_of(const PlotArgs& a, const std::string& format) {
  draw::PlotJob job;
  job.format =
      named_arg(draw::plot_format_named(format), "format", format, "svg, gcode, hpgl or dxf");
  job.layout.height = a.length("height").value_or(10);
  job.layout.width = a.length("width").value_or(0);
  job.layout.align = align_of(a.text("align").value_or("left"));
  job.layout.letter_spacing = a.length("letter_spacing").value_or(0);
  job.layout.line_spacing = a.number("line_spacing").value_or(1.5);
  const std::string order = a.text("order").value_or("optimized");
  job.order =
      named_arg(draw::plot_order_named(order), "order", order, "optimized, nearest or as-drawn");
  if (const py::object* at = a["at"]) job.at = pair_arg(*at, "at");
  job.machine = a.text("machine").value_or("");
  draw::MachineParts& p = job.parts;
  p.pen_up = a.text("pen_up");
  p.pen_down = a.text("pen_down");
  p.dwell = a.number("dwell");
  p.power = a.number("power");
  p.feed = a.number("feed");
  p.travel_feed = a.number("travel_feed");
  p.preamble = a.text("preamble");
  p.postamble = a.text("postamble");
  if (const py::object* inch = a["inch"]) p.inch = inch->cast<bool>();
  if (const py::object* page = a["page"]) job.page = page_arg(*page);
  if (const py::object* landscape = a["landscape"]) job.landscape = landscape->cast<bool>();
  job.margin = a.length("margin");
  job.pen_width = a.length("pen_width");
  if (const auto dxf = a.text("dxf")) {
    if (*dxf != "2000" && *dxf != "r12")
      raise_value_error("dxf: \"" + dxf->substr(0, 40) + "\" is not 2000 or r12");
    job.dxf = *dxf == "r12" ? draw::DxfVersion::kR12 : draw::DxfVersion::kR2000;
  }
  job.layer = a.text("layer");
  job.circle = a.length("circle");
  job.angle = a.number("angle");
  if (const py::object* inside = a["inside"]) job.inside = inside->cast<bool>();
  if (const py::object* mirror = a["mirror"]) job.mirror = mirror->cast<bool>();
  job.rotate = a.number("rotate").value_or(0);
  if (const py::object* copies = a["copies"]) {
    const auto grid = copies->cast<std::pair<long, long>>();
    if (grid.first < 0 || grid.second < 0)
      raise_value_error("copies: (" + std::to_string(grid.first) + ", " +
                        std::to_string(grid.second) + ") is not a grid of 1 to 10000 copies");
    job.columns = static_cast<size_t>(grid.first);
    job.rows = static_cast<size_t>(grid.second);
  }
  job.gap = a.length("gap");
  if (const py::object* along = a["along"]) {
    // The SVG file of the path, read as open() reads it.
    const py::object file = py::module_::import("builtins").attr("open")(*along, "rb");
    const py::object bytes = file.attr("read")();
    file.attr("close")();
    const auto path = formats::first_path_mm(bytes.cast<std::string>(), 0.002);
    if (!path.ok()) raise_value_error("along: " + error_text(path.error()));
    std::vector<draw::Vec2> points;
    for (const formats::PathPoint& p : path.value()) points.push_back({p.x, p.y});
    job.along = std::move(points);
  }
  // On a circle the text is centred on its angle unless align says otherwise.
  if (job.circle && !a["align"]) job.layout.align = draw::Align::kCenter;
  job.fallbacks = a.fallbacks();
  return job;
}

draw::PlotResult run_plot_job(const py::object& font, const std::string& text, draw::PlotJob job,
                              const PlotArgs& a) {
  const auto [held, name] = font_arg(font);
  job.font_name = name;
  job.encoding = font_encoding(held.cast<const Font&>().loaded(), a.text("encoding"));
  const auto r = draw::plot_job(held.cast<const Font&>().loaded(), text, job);
  if (!r.ok()) raise_value_error(error_text(r.error()));
  for (const std::string& w : r.value().warnings) warn(w);
  for (const formats::Error& u : r.value().unused)
    warn(argument_spelling({u.parameter, {}, false}) + " " + u.says.spelled(argument_spelling));
  return r.value();
}

py::bytes plot(const py::object& font, const std::string& text, const std::string& format,
               const PlotArgs& a) {
  return py::bytes(run_plot_job(font, text, plot_job_of(a, format), a).bytes);
}

py::list plot_runs(const py::object& font, const std::string& text, const PlotArgs& a) {
  draw::PlotJob job = plot_job_of(a, "gcode");
  job.runs_only = true;
  const draw::PlotResult r = run_plot_job(font, text, job, a);
  py::list out;
  for (size_t k = 0; k < r.runs.size(); ++k) {
    py::list run;
    for (const draw::Vec2& p : r.runs.run(k)) run.append(py::make_tuple(p.x, p.y));
    out.append(run);
  }
  return out;
}

// The views a Mapping gives, over the font's codes.
py::object mapping_view(const char* kind, const py::object& font) {
  return py::module_::import("collections.abc").attr(kind)(font);
}

std::string font_repr(const Font& f) {
  const py::dict& r = f.records();
  const std::string name = py::str(r["prefix"]["name"]).cast<std::string>();
  return "<skrib.Font " + py::repr(py::str(name)).cast<std::string>() + ", " +
         std::to_string(f.loaded().glyphs.size()) + " glyphs" +
         (f.loaded().within_limits() ? "" : ", outside the format's limits") + ">";
}

// pybind11 answers arguments of the wrong type with every overload and the repr of every
// argument, a whole font's text among them. Each function and method is wrapped so that the
// TypeError names the types given and the signature taken, and nothing of the input.
void shorten_type_errors(py::module_& m) {
  py::dict scope;
  py::exec(R"py(
import functools

def shorten(function, name):
    @functools.wraps(function)
    def call(*args, **kwargs):
        try:
            return function(*args, **kwargs)
        except TypeError as e:
            text = str(e)
            if "incompatible function arguments" not in text:
                raise
            lines = text.splitlines()
            takes = lines[1].strip().split(". ", 1)[-1] if len(lines) > 1 else "()"
            given = [type(a).__name__ for a in args]
            given += [k + "=" + type(v).__name__ for k, v in kwargs.items()]
            raise TypeError(name + "(): arguments of the wrong type (" + ", ".join(given) +
                            "); it takes " + takes) from None
    return call

def shorten_all(module, names, cls):
    for name in names:
        setattr(module, name, shorten(getattr(module, name), name))
    for name, value in list(vars(cls).items()):
        if name.startswith("_") or isinstance(value, property):
            continue
        if isinstance(value, staticmethod):
            setattr(cls, name, staticmethod(shorten(value.__func__, cls.__name__ + "." + name)))
        elif callable(value):
            setattr(cls, name, shorten(value, cls.__name__ + "." + name))
)py",
           scope);
  scope["shorten_all"](m, py::make_tuple("code_of_char", "char_of_code", "plot", "plot_runs"),
                       m.attr("Font"));
}

}  // namespace

}  // namespace skrib_python

PYBIND11_MODULE(skrib, m) {
  using namespace skrib_python;
  m.doc() = docs::kModule;
  m.attr("__version__") = SKRIB_VERSION;

  font_warning() = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "skrib.FontWarning", docs::kFontWarning, PyExc_UserWarning, nullptr));
  m.attr("FontWarning") = font_warning();

  m.def("code_of_char", &code_of_char, py::arg("character"), py::arg("encoding") = "latin1",
        docs::kCodeOfChar);
  m.def("char_of_code", &char_of_code, py::arg("code"), py::arg("encoding") = "latin1",
        docs::kCharOfCode);

  // plot and plot_runs take the same settings, keyword only, under the command's names.
  m.def(
      "plot",
      [](const py::object& font, const std::string& text, const std::string& format,
         const py::kwargs& options) { return plot(font, text, format, PlotArgs(options)); },
      py::arg("font"), py::arg("text"), py::arg("format") = "svg", docs::kPlot);
  m.def(
      "plot_runs",
      [](const py::object& font, const std::string& text, const py::kwargs& options) {
        return plot_runs(font, text, PlotArgs(options));
      },
      py::arg("font"), py::arg("text"), docs::kPlotRuns);

  m.attr("END") = 0;
  m.attr("DO_SCAN") = 1;
  m.attr("MOVE_TO") = 2;
  m.attr("LINE_TO") = 3;

  // Plain data, so a small class of Python's own: repr, equality and fields for free.
  const py::object finding =
      py::module_::import("collections")
          .attr("namedtuple")("Finding", py::make_tuple("position", "severity", "text"));
  finding.attr("__doc__") = docs::kFinding;
  finding.attr("__module__") = "skrib";
  m.attr("Finding") = finding;

  add_record_class<Prefix>(
      m, "Prefix", docs::kPrefix,
      {{"name", "The 4-byte name behind the prefix text (str, trailing 0 bytes left out)."},
       {"header_size", "The prefix record's size as the file records it (int)."},
       {"font_size", "The font's size as the file records it (int)."},
       {"revision", "The font's revision, \"MAJOR.MINOR\" (str)."},
       {"vrx", "The version it needs, \"MAJOR.MINOR\" (str)."}});
  add_record_class<Header>(
      m, "Header", docs::kHeader,
      {{"signature", "One character for 0x21 to 0x7e, else \"0xNN\" (str)."},
       {"name", "The header record's 4-byte name (str)."},
       {"scan", "The scan flag: True or False, or its number when it is neither 0 nor 1."},
       {"cap", "Height from the origin to the cap line (int)."},
       {"base", "Height from the origin to the base line (int)."},
       {"dec", "Height from the origin to the descender line (int, below 0 for most fonts)."},
       {"first", "The first code of the range (int)."},
       {"nchrs", "The number of codes in the range as the file records it (int)."},
       {"cdefs", "The stroke area's file position as the file records it (int)."},
       {"mystery", "A byte of the header record that nothing reads (int)."},
       {"unused", "Another byte of the header record that nothing reads (int)."}});

  py::class_<Glyph>(m, "Glyph", docs::kGlyph)
      .def_readonly("code", &Glyph::code, "The code, 0 to 255 (int).")
      .def_readonly("width", &Glyph::width, "The advance in grid units, -128 to 127 (int).")
      .def_property_readonly(
          "name",
          [](const Glyph& g) {
            return formats::glyph_name(static_cast<char32_t>(g.code));  // Latin-1: U+00NN
          },
          "The glyph's name as type designers write it, its code read as Latin-1: \"A\", "
          "\"comma\", \"eacute\", uniXXXX.")
      .def_property_readonly("strokes", &strokes_of, docs::kStrokes)
      .def_property_readonly("lines", &glyph_lines_of, docs::kLines)
      .def("draw", &draw_glyph, py::arg("pen"), docs::kDraw)
      .def("__repr__", &glyph_repr);

  py::class_<Font>(m, "Font", docs::kFont)
      .def(py::init([](const py::args&) -> Font* { throw py::type_error(docs::kInit); }),
           docs::kInit)
      .def_static("load", &load_font, py::arg("path"), docs::kLoad)
      .def_static("from_bytes", &font_of_buffer, py::arg("data"), docs::kFromBytes)
      .def_static("from_json", &from_json, py::arg("text"), docs::kFromJson)
      .def_static("import_hershey", &import_hershey, py::arg("text"), py::arg("name") = "",
                  docs::kImportHershey)
      .def_static("import_svg", &import_svg, py::arg("text"), py::arg("cap") = py::none(),
                  py::kw_only(), py::arg("first") = py::none(), py::arg("last") = py::none(),
                  py::arg("codes") = py::none(), py::arg("encoding") = py::none(),
                  py::arg("name") = "", py::arg("skip_unfit") = false, docs::kImportSvg)
      .def_static("import_otf", &import_otf, py::arg("data"), py::arg("cap") = 21, py::kw_only(),
                  py::arg("strokes") = "single", py::arg("face") = 0, py::arg("first") = py::none(),
                  py::arg("last") = py::none(), py::arg("codes") = py::none(),
                  py::arg("encoding") = "latin1", py::arg("name") = "",
                  py::arg("skip_unfit") = false, docs::kImportOtf)
      .def_static(
          "import_lff",
          [](const std::string& text, const py::object& cap, const py::object& first,
             const py::object& last, const py::object& codes, const std::string& encoding,
             const std::string& name, bool skip_unfit) {
            return import_cad(formats::CadFormat::Lff, text, cap, first, last, codes, encoding,
                              name, skip_unfit);
          },
          py::arg("text"), py::arg("cap") = 21, py::kw_only(), py::arg("first") = py::none(),
          py::arg("last") = py::none(), py::arg("codes") = py::none(),
          py::arg("encoding") = "latin1", py::arg("name") = "", py::arg("skip_unfit") = false,
          docs::kImportLff)
      .def_static(
          "import_cxf",
          [](const std::string& text, const py::object& cap, const py::object& first,
             const py::object& last, const py::object& codes, const std::string& encoding,
             const std::string& name, bool skip_unfit) {
            return import_cad(formats::CadFormat::Cxf, text, cap, first, last, codes, encoding,
                              name, skip_unfit);
          },
          py::arg("text"), py::arg("cap") = 21, py::kw_only(), py::arg("first") = py::none(),
          py::arg("last") = py::none(), py::arg("codes") = py::none(),
          py::arg("encoding") = "latin1", py::arg("name") = "", py::arg("skip_unfit") = false,
          docs::kImportCxf)
      .def("to_bytes", &Font::bytes, docs::kToBytes)
      .def("save", &save_font, py::arg("path"), docs::kSave)
      .def(
          "to_json", [](const Font& f) { return formats::export_json(f.loaded()); }, docs::kToJson)
      .def("export_svg", &export_svg, py::arg("units") = py::none(),
           py::arg("encoding") = py::none(), docs::kExportSvg)
      .def("export_otf", &export_otf, py::arg("format") = "ttf", py::kw_only(),
           py::arg("weight") = py::none(), py::arg("units_per_em") = 1000, py::arg("family") = "",
           py::arg("style") = "", py::arg("encoding") = py::none(), py::arg("single_line") = false,
           py::arg("created") = py::none(), docs::kExportOtf)
      .def_property_readonly(
          "prefix", [](const Font& f) { return Prefix{f.records()["prefix"]}; }, docs::kPrefixField)
      .def_property_readonly(
          "header", [](const Font& f) { return Header{f.records()["header"]}; }, docs::kHeaderField)
      .def_property_readonly(
          "text", [](const Font& f) { return f.records()["text"]; }, docs::kText)
      .def_property_readonly(
          "codes",
          [](const Font& f) {
            std::vector<int> codes;
            for (const fontfile::Glyph& g : f.loaded().glyphs) codes.push_back(g.code);
            return codes;
          },
          docs::kCodes)
      .def_property_readonly(
          "within_limits", [](const Font& f) { return f.loaded().within_limits(); },
          docs::kWithinLimits)
      .def(
          "check", [finding](const Font& f) { return check_font(f, finding); }, docs::kCheck)
      .def(
          "layout",
          [](const Font& f, const std::string& text, const std::optional<std::string>& encoding,
             const py::object& fallback) {
            return lines_of(draw::text_polylines(set_text(f, text, encoding, fallback)));
          },
          py::arg("text"), py::arg("encoding") = py::none(), py::kw_only(),
          py::arg("fallback") = py::none(), docs::kLayout)
      .def("render", &render, py::arg("text"), py::arg("size") = 64.0, py::arg("format") = "png",
           py::arg("guides") = false, py::arg("weight") = 1.0, py::arg("fg") = "black",
           py::arg("bg") = "white", py::arg("encoding") = py::none(), py::arg("width") = 0.0,
           py::arg("align") = "left", py::arg("letter_spacing") = 0.0, py::kw_only(),
           py::arg("fallback") = py::none(), docs::kRender)
      .def("sheet", &sheet, py::arg("format") = "png", py::arg("weight") = 1.0,
           py::arg("fg") = "black", py::arg("bg") = "white", py::arg("encoding") = py::none(),
           docs::kSheet)
      .def(
          "__len__", [](const Font& f) { return f.loaded().glyphs.size(); }, docs::kLen)
      .def(
          "__iter__",
          [](const Font& f) {
            py::list codes;
            for (const fontfile::Glyph& g : f.loaded().glyphs) codes.append(g.code);
            return py::iter(codes);
          },
          docs::kIter)
      .def(
          "keys", [](const py::object& f) { return mapping_view("KeysView", f); }, docs::kKeys)
      .def(
          "values", [](const py::object& f) { return mapping_view("ValuesView", f); },
          docs::kValues)
      .def(
          "items", [](const py::object& f) { return mapping_view("ItemsView", f); }, docs::kItems)
      .def(
          "get",
          [](const Font& f, const py::object& key, const py::object& fallback) -> py::object {
            const auto code = code_of(key);
            py::object g = code ? f.glyph_object(*code) : py::none();
            return g.is_none() ? fallback : g;
          },
          py::arg("code"), py::arg("default") = py::none(), docs::kGet)
      .def(
          "__contains__",
          [](const Font& f, const py::object& key) {
            const auto code = code_of(key);
            return code && f.loaded().glyph(*code) != nullptr;
          },
          py::arg("code"), docs::kContains)
      .def(
          "__getitem__",
          [](const Font& f, const py::object& key) {
            const auto code = code_of(key);
            py::object g = code ? f.glyph_object(*code) : py::none();
            if (g.is_none()) {
              PyErr_SetObject(PyExc_KeyError, key.ptr());
              throw py::error_already_set();
            }
            return g;
          },
          py::arg("code"), docs::kGetItem)
      .def(
          "__eq__", [](const Font& a, const Font& b) { return a.loaded().file == b.loaded().file; },
          docs::kEq)
      .def("__repr__", &font_repr);

  py::module_::import("collections.abc").attr("Mapping").attr("register")(m.attr("Font"));
  shorten_type_errors(m);
}
