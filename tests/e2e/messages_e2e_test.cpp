// What strokefont says when it is given the wrong thing: a misspelt subcommand, a wrong option,
// a number out of range or not finite, a file of another kind; and check of several fonts, and
// the preview's height.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::strokefont;
using fixture::temp_text;

// compare clamps the count to the length of s, so a string shorter than the prefix compares
// unequal instead of throwing.
bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// ---- the command line -------------------------------------------------------------------------

TEST(Messages, AMisspeltSubcommandIsAnsweredWithTheNearest) {
  // Each misspelling sits a letter or a swap away from one real name, while the run of z is near
  // none and is sent to --help instead. The whole of stderr is compared, so the quoting and the
  // closing newline are part of what is held fixed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"exprot", "strokefont: unknown subcommand 'exprot'; did you mean 'export'?\n"},
      {"rendr", "strokefont: unknown subcommand 'rendr'; did you mean 'render'?\n"},
      {"import-svgg", "strokefont: unknown subcommand 'import-svgg'; did you mean 'import-svg'?\n"},
      {"chek", "strokefont: unknown subcommand 'chek'; did you mean 'check'?\n"},
      {"zzzzzzzzzz",
       "strokefont: unknown subcommand 'zzzzzzzzzz'; 'strokefont --help' lists them\n"},
  };
  for (const auto& [word, err] : cases) {
    // A real font follows the word, so the complaint has to be about the subcommand and not about
    // a missing argument.
    const fixture::Run r = strokefont({word, SAMPLE_FONT});
    EXPECT_EQ(r.status, 1) << word;
    EXPECT_EQ(r.err, err);
  }
  // A word that begins names is answered with each of them, in the order --help lists them.
  std::vector<std::string> listed;
  // The expected names are taken from the program's own --help, so a new subcommand that begins
  // with one of these words needs no change here, as long as --help keeps its two-space indent.
  std::istringstream help(strokefont({"--help"}).out);
  // A listed name is indented by exactly two spaces and ends at the next space; a dash in the
  // third column marks an option and is skipped. A line indented deeper yields an empty name,
  // which does no harm because it can't begin with either word below.
  for (std::string line; std::getline(help, line);)
    if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != '-')
      listed.push_back(line.substr(2, line.find(' ', 2) - 2));
  for (const std::string word : {"import", "exp"}) {
    std::vector<std::string> names;
    for (const std::string& n : listed)
      if (n.rfind(word, 0) == 0) names.push_back(n);
    // Two names at least, so that a list is really what is tested; it also stops the test if the
    // --help layout changes and nothing is collected above.
    ASSERT_GE(names.size(), 2u) << word;
    std::string want = "strokefont: unknown subcommand '" + word + "'; did you mean";
    // Every step but the first closes the quote of the name before it, and the last quote is
    // closed by the "'?" added in the comparison. Names a, b and c give: did you mean 'a', 'b' or
    // 'c'?
    for (size_t k = 0; k < names.size(); ++k)
      want += (k == 0 ? " '" : k + 1 == names.size() ? "' or '" : "', '") + names[k];
    EXPECT_EQ(strokefont({word, SAMPLE_FONT}).err, want + "'?\n");
  }
  const fixture::Run none = strokefont({});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "strokefont: a subcommand is required; 'strokefont --help' lists them\n");
}

TEST(Messages, ArgumentErrorsNameTheSubcommandAndPlainRanges) {
  // Shared by the render cases; its absence at the end shows that none of them wrote a picture
  // before refusing.
  const std::string out = fixture::temp_dir() + "/never.png";
  struct Case {
    std::vector<std::string> args;
    // Only the first line of stderr is compared, which leaves the program free to print more after
    // it.
    std::string first_line;
  };
  // The value is echoed as it was typed, so 1e308 isn't written out in digits. The integer options
  // go by the spelling as well: 1e3 equals 1000, which lies inside 16..16384, yet it is expected
  // to be refused as not a whole number.
  const std::vector<Case> cases = {
      {{"render", SAMPLE_FONT, "-o", out}, "strokefont render: TEXT is required"},
      {{"render", SAMPLE_FONT, "HI", "-o", out, "--weight", "0"},
       "strokefont render: --weight: 0 is outside 0.01..64"},
      {{"render", SAMPLE_FONT, "HI", "-o", out, "--weight", "1e308"},
       "strokefont render: --weight: 1e308 is outside 0.01..64"},
      {{"render", SAMPLE_FONT, "HI", "-o", out, "--size", "nan"},
       "strokefont render: --size: nan is not a finite number"},
      {{"render", SAMPLE_FONT, "HI", "-o", out, "--size", "big"},
       "strokefont render: --size: big is not a number: a plain number of the picture's units, "
       "pixels for PNG and points for SVG and PDF"},
      // plot's lengths take units; render's are the picture's own, and it says so.
      {{"render", SAMPLE_FONT, "HI", "-o", out, "--width", "10mm"},
       "strokefont render: --width: 10mm is not a number: a plain number of the picture's units, "
       "pixels for PNG and points for SVG and PDF"},
      {{"render", SAMPLE_FONT, "", "-o", out},
       "strokefont render: TEXT is empty; there is nothing to draw"},
      {{"render", SAMPLE_FONT, "HI", "-o", out, "--fg", "mauve"},
       "strokefont render: --fg: \"mauve\" is not a colour (#rrggbb, #rgb, #rrggbbaa or a name: "
       "black, blue, gray, green, grey, navy, orange, red, transparent, white)"},
      {{"export-svg", SAMPLE_FONT, "-o", "x.svg", "--units", "0"},
       "strokefont export-svg: --units: 0 is outside 1..10000"},
      {{"show", SAMPLE_FONT, "--rows", "0"}, "strokefont show: --rows: 0 is outside 1..100"},
      // Options read into integers: a fraction is said so, rather than "Could not convert".
      {{"show", SAMPLE_FONT, "--rows", "1.5"},
       "strokefont show: --rows: 1.5 is not a whole number; give one in 1..100"},
      {{"export-svg", SAMPLE_FONT, "-o", "x.svg", "--units", "2.5"},
       "strokefont export-svg: --units: 2.5 is not a whole number; give one in 1..10000"},
      {{"export-otf", SAMPLE_FONT, "-o", "x.ttf", "--units-per-em", "1e3"},
       "strokefont export-otf: --units-per-em: 1e3 is not a whole number; give one in 16..16384"},
      {{"edit", SAMPLE_FONT, "--port", "70000"},
       "strokefont edit: --port: 70000 is outside 1..65535"},
      {{"edit", SAMPLE_FONT, "--port", "80.5"},
       "strokefont edit: --port: 80.5 is not a whole number; give one in 1..65535"},
      {{"plot", SAMPLE_FONT, "", "-o", out + ".svg"},
       "strokefont plot: TEXT is empty or not given (a TEXT or --text-file F); there is nothing "
       "to plot"},
      {{"compile", SAMPLE_JSON, "-o", "x.skf", "--bogus"},
       "strokefont compile: The following argument was not expected: --bogus"},
      {{"check"}, "strokefont check: FONT is required"},
  };
  for (const Case& c : cases) {
    const fixture::Run r = strokefont(c.args);
    EXPECT_EQ(r.status, 1) << c.first_line;
    // If stderr holds no newline, find gives npos and substr returns the whole text, so a message
    // lacking its line end still compares.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
  }
  EXPECT_FALSE(fixture::file_exists(out));
}

// Sizes and weights that are not finite, or so large that drawing would never end, are refused
// for every format of both pictures before anything is drawn.
TEST(Messages, NonFiniteAndAbsurdSizesAreRefusedForEveryFormat) {
  // Pairs of an option and its value, appended to the command as two arguments. "-1" and "-inf"
  // begin with a dash, and must still be answered as values of their option rather than as unknown
  // options.
  const std::vector<std::vector<std::string>> options = {
      {"--weight", "nan"}, {"--weight", "inf"}, {"--weight", "1e30"}, {"--weight", "1e308"},
      {"--weight", "-1"},  {"--weight", "0"},   {"--size", "nan"},    {"--size", "-inf"},
      {"--size", "0"},     {"--size", "1e308"},
  };
  // For each extension there are ten runs of render and six of sheet, 48 in all. The runs for one
  // extension share an output path, so a file left by one run fails the later ones too.
  for (const char* ext : {".png", ".svg", ".pdf"}) {
    const std::string out = fixture::temp_dir() + "/absurd" + ext;
    for (const auto& option : options) {
      for (const bool sheet : {false, true}) {
        if (sheet && option[0] == "--size") continue;  // the sheet has no size
        std::vector<std::string> args =
            sheet ? std::vector<std::string>{"sheet", SAMPLE_FONT, "-o", out}
                  : std::vector<std::string>{"render", SAMPLE_FONT, "HI", "-o", out};
        args.insert(args.end(), option.begin(), option.end());
        const fixture::Run r = strokefont(args);
        EXPECT_EQ(r.status, 1) << args[0] << ' ' << option[0] << ' ' << option[1] << ext;
        // Only the part up to the option's name is compared, since the reason that follows differs
        // between a value that isn't finite and one outside the range.
        EXPECT_TRUE(starts_with(r.err, "strokefont " + args[0] + ": " + option[0] + ": ")) << r.err;
        EXPECT_FALSE(fixture::file_exists(out));
      }
    }
  }
}

// A picture too large for its format is an error of the size it is drawn at, said as the
// option, and nothing is written.
TEST(Messages, APictureTooLargeForAPngNamesTheSize) {
  const std::string out = fixture::temp_dir() + "/vast.png";
  // The expected message speaks of the picture and not of a range, so 4000 has to pass the check
  // on --size by itself; it is the 200 letters drawn at that size that don't fit.
  const fixture::Run r =
      strokefont({"render", SAMPLE_FONT, std::string(200, 'W'), "--size", "4000", "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(starts_with(r.err, "strokefont render: --size: the picture would be ")) << r.err;
  // The pixel counts between the two checked pieces are left out, so a change to the sample font's
  // widths doesn't break the test.
  EXPECT_NE(r.err.find(" pixels, too large for a PNG; a smaller one fits\n"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fixture::file_exists(out));
}

// ---- files of another kind ----------------------------------------------------------------------

struct OtherKind {
  // Only the pointer is kept, so it must be given a string literal or something else that outlives
  // the struct.
  const char* name;
  // A std::string rather than a C string, because some of these contents hold zero bytes.
  std::string bytes;
  // Written with its article, as it is set straight after "is" in the messages.
  std::string kind;
  // When empty, the expected message ends without the "reads it" part.
  std::string hint;  // the subcommand that reads it, if one does
};

const std::vector<OtherKind>& other_kinds() {
  // The PNG and zip entries pass their lengths, 16 and 8, because a string built from the bare
  // literal would end at its first zero byte: after 8 bytes for the PNG and 5 for the zip. The SVG
  // has a comment ahead of its root and the JSON a byte order mark and spaces, so the kind has to
  // be found past such openings.
  static const std::vector<OtherKind> all = {
      {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a PNG picture", ""},
      {"paper.pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "a PDF document", ""},
      {"fonts.zip", std::string("PK\x03\x04\x14\0\0\0", 8), "a zip archive", ""},
      {"font.svg",
       "<?xml version=\"1.0\"?>\n<!-- made elsewhere -->\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n",
       "an SVG file", "import-svg"},
      {"data.xml", "<?xml version=\"1.0\"?><glyphs/>", "an XML file", ""},
      {"sans.json", "\xef\xbb\xbf  {\"glyphs\": []}", "a JSON file", "compile"},
      {"font.jhf", "12345  1JZ\n12345  9MWRFRT RRYQZR[SZRY\n", "a Hershey glyph file",
       "import-hershey"},
  };
  return all;
}

TEST(Messages, AFontOfAnotherKindIsRefusedByWhatDrawsAndExports) {
  for (const OtherKind& k : other_kinds()) {
    const std::string path = temp_text(k.name, k.bytes);
    // One text serves all five subcommands; unlike the argument errors above, it doesn't name the
    // subcommand that was run.
    const std::string want =
        "strokefont: " + path + " is " + k.kind + ", not a stroked font file (.skf)" +
        (k.hint.empty() ? "" : "; 'strokefont " + k.hint + "' reads it") + "\n";
    const std::string d = fixture::temp_dir();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", path, "-o", d + "/k.json"},
          std::vector<std::string>{"export-svg", path, "-o", d + "/k.svg"},
          std::vector<std::string>{"render", path, "HI", "-o", d + "/k.png"},
          std::vector<std::string>{"sheet", path, "-o", d + "/k.pdf"},
          std::vector<std::string>{"show", path}}) {
      // Stdout must stay empty as well, which matters most for show, whose normal result goes
      // there.
      const fixture::Run r = strokefont(args);
      EXPECT_EQ(r.status, 1) << args[0] << ' ' << k.name;
      EXPECT_EQ(r.err, want);
      EXPECT_EQ(r.out, "");
    }
    // check reports on any file, read as a font, and says what it plainly is.
    const fixture::Run c = strokefont({"check", path});
    // Status 1 is what check gives for a file it can't open, as the tests of several fonts show.
    // These files can be read, so any other status is accepted here and the report must still
    // appear on stdout.
    EXPECT_NE(c.status, 1) << k.name << c.err;
    EXPECT_NE(c.out.find(path + ": "), std::string::npos) << c.out;
    // The note goes to stderr, which keeps it out of the report on stdout.
    EXPECT_EQ(c.err, "strokefont: " + path + ": note: this is " + k.kind +
                         ", read as a stroked font file all the same" +
                         (k.hint.empty() ? "" : "; 'strokefont " + k.hint + "' reads it") + "\n");
  }
  // A file of no kind it knows is read as a font, as before.
  const std::string noise = temp_text("noise.skf", std::string(200, '\x01'));
  // Status 2 instead of the 1 given above shows that the file got past the test for other kinds
  // and failed as a font.
  EXPECT_EQ(strokefont({"export", noise}).status, 2);
}

TEST(Messages, CompileSaysWhatAFileThatIsNotJsonIs) {
  // A copy of the sample font under a name of its own, so that the path in the expected message is
  // known.
  const std::string font = temp_text("compiled.skf", fixture::read_file(SAMPLE_FONT));
  const std::string jhf = temp_text("compile.jhf", "12345  1JZ\n");
  const std::string png = temp_text("compile.png", std::string("\x89PNG\r\n\x1a\n", 8));
  const std::string out = fixture::temp_dir() + "/never.skf";
  // The input path and the sentence said about it; the PNG has no hint because no subcommand reads
  // it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {font,
       font + " is a stroked font file (.skf), not a JSON file; 'strokefont export' reads it"},
      {jhf,
       jhf + " is a Hershey glyph file, not a JSON file; 'strokefont import-hershey' reads it"},
      {png, png + " is a PNG picture, not a JSON file"},
  };
  for (const auto& [in, said] : cases) {
    const fixture::Run r = strokefont({"compile", in, "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "strokefont: " + said + "\n");
  }
  EXPECT_FALSE(fixture::file_exists(out));
  // /dev/zero never reaches an end, so it has to be turned away before its contents are read;
  // otherwise this run would not finish.
  const fixture::Run device = strokefont({"compile", "/dev/zero", "-o", out});
  EXPECT_EQ(device.err, "strokefont: /dev/zero: not a regular file (a device)\n");
}

// Each importer says what it was given when that is plainly another kind of file, and writes
// nothing; an XML file whose root the first bytes do not show is left to the SVG parser.
TEST(Messages, ImportersSayWhatAFileOfAnotherKindIs) {
  const std::string out = fixture::temp_dir() + "/never-imported.skf";
  const std::string font = temp_text("imported.skf", fixture::read_file(SAMPLE_FONT));
  // A copy, since the shared list is const; a real stroked font joins it here because an importer
  // must refuse that too.
  std::vector<OtherKind> kinds = other_kinds();
  kinds.push_back(
      {"imported.skf", fixture::read_file(SAMPLE_FONT), "a stroked font file (.skf)", "export"});
  for (const auto& [importer, kind_read, kind] :
       {std::tuple{"import-hershey", "import-hershey", "a Hershey glyph file"},
        std::tuple{"import-svg", "import-svg", "an SVG file"}}) {
    for (const OtherKind& k : kinds) {
      // An importer's own format is left out, found by its hint: font.jhf for import-hershey and
      // font.svg for import-svg. hint is a std::string, so the comparison is by content and not by
      // pointer. The XML file is left out for both, and import-svg's answer to it is checked after
      // the loop.
      if (k.hint == kind_read || k.kind == "an XML file") continue;
      // The importer's name is part of the file name, so the two rounds don't share input files,
      // as in for-import-svg-picture.png.
      const std::string path = temp_text(std::string("for-") + importer + "-" + k.name, k.bytes);
      const fixture::Run r = strokefont({importer, path, "-o", out});
      EXPECT_EQ(r.status, 1) << importer << ' ' << k.name;
      EXPECT_EQ(r.err, "strokefont: " + path + " is " + k.kind + ", not " + kind +
                           (k.hint.empty() ? "" : "; 'strokefont " + k.hint + "' reads it") + "\n");
      EXPECT_FALSE(fixture::file_exists(out));
    }
  }
  // Here the message comes from looking for a <font> element, not from recognising the kind of
  // file.
  const std::string xml = temp_text("data-for-svg.xml", "<?xml version=\"1.0\"?><glyphs/>");
  EXPECT_EQ(strokefont({"import-svg", xml, "-o", out}).err,
            "strokefont: " + xml + ": no <font> element: not an SVG font\n");
}

// ---- check of several fonts ---------------------------------------------------------------------

TEST(Check, SeveralFontsASummaryEachATotalAndTheWorstStatus) {
  const std::string clean = temp_text("several-clean.skf", fixture::read_file(SAMPLE_FONT));
  // Twenty bytes of 0x01 can be read but don't make a font within the limits, so this file counts
  // as outside them rather than as not checked.
  const std::string broken = temp_text("several-broken.skf", std::string(20, '\x01'));
  const std::string missing = fixture::temp_dir() + "/several-missing.skf";
  // The runs below build their expected output from this line, so the summary of a font must read
  // the same whether it is checked alone or with others.
  const std::string clean_line = clean + ": within the format's limits; 0 errors, 0 warnings\n";

  const fixture::Run one = strokefont({"check", clean});
  EXPECT_EQ(one.out, clean_line);  // one font: no total, as ever

  // The same path given twice is reported twice and counted as 2 fonts; duplicates are not merged.
  const fixture::Run two = strokefont({"check", clean, clean});
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.out, clean_line + clean_line +
                         "2 fonts: 2 within the format's limits, 0 outside them; 0 errors, 0 "
                         "warnings\n");

  // The search starts with a newline so that the total must stand on a line of its own. The error
  // and warning counts after it are left open, as they depend on what check finds in the broken
  // bytes.
  const fixture::Run outside = strokefont({"check", clean, broken});
  EXPECT_EQ(outside.status, 2);
  EXPECT_NE(outside.out.find("\n2 fonts: 1 within the format's limits, 1 outside them; "),
            std::string::npos)
      << outside.out;

  // The missing file stands in the middle, so the clean font after it shows that check goes on
  // past a failure. The broken font alone would give 2, but the unread file makes the status 1.
  const fixture::Run unread = strokefont({"check", broken, missing, clean});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err, "strokefont: " + missing + ": No such file or directory\n");
  // The clean font's line must be directly followed by the total: nothing about the missing file
  // comes between them on stdout, though it is counted as not checked.
  EXPECT_NE(unread.out.find(clean_line + "3 fonts: 1 within the format's limits, 1 outside them, "
                                         "1 not checked; "),
            std::string::npos)
      << unread.out;

  // With --json the failure is an object in the array, holding the file and its error, so a reader
  // of stdout gets an entry for the missing font as well.
  const fixture::Run json = strokefont({"check", "--json", clean, missing});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out.substr(0, 8), "[\n  {\n  ");
  EXPECT_NE(
      json.out.find("\"file\": \"" + missing + "\",\n    \"error\": \"No such file or directory\""),
      std::string::npos)
      << json.out;
}

TEST(Check, AFileNameThatIsNotUtf8IsGivenWithReplacements) {
  // The byte 0xff can't occur in UTF-8, whereas JSON text has to be valid Unicode. The file must
  // still be opened by its real bytes, which status 0 confirms; only the printed name changes.
  const std::string path = temp_text("font-\xff.skf", fixture::read_file(SAMPLE_FONT));
  const fixture::Run r = strokefont({"check", "--json", path});
  EXPECT_EQ(r.status, 0) << r.err;
  // EF BF BD is U+FFFD, the replacement character, in UTF-8. The quote at the end of the search
  // shows that the rest of the name is kept and closes the JSON string.
  EXPECT_NE(r.out.find("font-\xef\xbf\xbd.skf\""), std::string::npos) << r.out;
  // The same replacement is expected in a plain error on stderr, not just in JSON.
  const fixture::Run missing = strokefont({"export", fixture::temp_dir() + "/gone-\xfe.skf"});
  EXPECT_NE(missing.err.find("gone-\xef\xbf\xbd.skf: No such file"), std::string::npos);
}

// ---- the preview ------------------------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  // A newline ends a line and doesn't open another, so "a\n\nb\n" gives a, an empty line and b:
  // blank lines inside count, and a final newline adds none.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    // Without a further newline end is npos, and npos less at is still more than what remains, so
    // substr takes the rest.
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

TEST(Show, RowsSetTheHeightAndNoBlankLinesFollow) {
  // With 1000 columns the whole listing fits side by side, so the number of lines printed is the
  // height of one row of glyphs.
  for (const int rows : {1, 3, 10}) {
    // Every listed code, on one line: its glyphs reach from the lowest row to the highest.
    const fixture::Run r = strokefont({"show", SAMPLE_FONT, "--rows", std::to_string(rows)},
                                      fixture::with_env({"COLUMNS=1000"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).size(), static_cast<size_t>(rows)) << r.out;
  }
  // The default listing, a text with extra newlines at its end, and a short text at a small
  // height; none of them may end in a blank line.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", SAMPLE_FONT},
        std::vector<std::string>{"show", SAMPLE_FONT, "AB\nCD\n\n"},
        std::vector<std::string>{"show", SAMPLE_FONT, "A", "--rows", "2"}}) {
    const fixture::Run r = strokefont(args, fixture::with_env({"COLUMNS=80"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // An assertion that stops the test, because size() - 2 below would wrap round on a shorter
    // output.
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_NE(r.out[r.out.size() - 2], '\n') << "a blank line at the end";
  }
  // Lines of the text are still parted by one blank line.
  const fixture::Run two =
      strokefont({"show", SAMPLE_FONT, "A\nB", "--rows", "2"}, fixture::with_env({"COLUMNS=80"}));
  // Two rows for A, one blank line and two rows for B make 5.
  EXPECT_EQ(lines_of(two.out).size(), 5u) << two.out;
}

TEST(Show, AVastColumnCountDrawsWhatABoundedOneDraws) {
  // 3000 newlines before HI make 3001 lines of text, nearly all empty, so any work done for the
  // full width is repeated thousands of times.
  const std::string text = std::string(3000, '\n') + "HI";
  const fixture::Run vast =
      strokefont({"show", SAMPLE_FONT, text}, fixture::with_env({"COLUMNS=99999"}));
  const fixture::Run wide =
      strokefont({"show", SAMPLE_FONT, text}, fixture::with_env({"COLUMNS=1000"}));
  // Checked first, since two runs that failed without output would also compare equal.
  ASSERT_EQ(vast.status, 0) << vast.err;
  EXPECT_EQ(vast.out, wide.out);
}

}  // namespace
