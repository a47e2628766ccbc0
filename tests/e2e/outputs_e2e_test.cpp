// Where strokefont's outputs go: never onto an input, through links to their targets keeping the
// file's mode, into devices and pipes in place, only with an extension the subcommand writes, and
// binary bytes never onto a terminal. And the messages of a wrong command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/fixture.h"
#include "support/run.h"

namespace {

using fixture::strokefont;
using fixture::temp_text;

// Reads all of `from` and writes the bytes to a new file called `name` through temp_text, whose
// path it returns. Tests that try to overwrite an input work on this copy, so the shared sample
// files stay out of reach.
std::string copy_of(const std::string& from, const std::string& name) {
  const std::string bytes = fixture::read_file(from);
  return temp_text(name, bytes);
}

const char kJhf[] = "12345  1JZ\n12345  9MWRFRT RRYQZR[SZRY\n";
const char kSvg[] = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg"><defs><font horiz-adv-x="500">
<font-face units-per-em="1000" ascent="800" descent="-200" cap-height="700"/>
<glyph unicode="A" d="M0 0 L300 700 L600 0"/></font></defs></svg>
)";

// The whole st_mode, file type bits included: callers mask it with 0777 for permissions or give it
// to S_ISCHR and S_ISFIFO. stat follows links, so a link reports its target. A path that can't be
// looked up gives 0, which matches no file type, so a missing file fails those checks.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// lstat looks at the link itself, so a link whose target doesn't exist still counts as one. A path
// that is absent gives false.
bool is_symlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// One subcommand's command line, given its input and its output ("" where it writes to
// standard output only), and a fresh input of the kind it reads.
struct Subcommand {
  const char* name;
  // The tag becomes the file's base name, so subcommands reading the same kind of file, such as
  // export and render, each get their own copy.
  std::function<std::string(const std::string& tag)> input;
  // An entry that has no output option ignores `out`; writes_standard_output_only relies on that.
  std::function<std::vector<std::string>(const std::string& in, const std::string& out)> args;
};

std::string font_input(const std::string& tag) {
  return copy_of(SAMPLE_FONT, tag + ".skf");
}

// The table is built on the first call and shared after that. A subcommand added here is taken up
// by the loop over inputs without further code.
const std::vector<Subcommand>& subcommands() {
  static const std::vector<Subcommand> all = {
      {"export", font_input,
       [](auto in, auto out) {
         return std::vector<std::string>{"export", in, "-o", out};
       }},
      {"compile", [](auto tag) { return copy_of(SAMPLE_JSON, tag + ".json"); },
       [](auto in, auto out) {
         return std::vector<std::string>{"compile", in, "-o", out};
       }},
      {"import-hershey", [](auto tag) { return temp_text(tag + ".jhf", kJhf); },
       [](auto in, auto out) {
         return std::vector<std::string>{"import-hershey", in, "-o", out};
       }},
      {"import-svg", [](auto tag) { return temp_text(tag + ".svg", kSvg); },
       [](auto in, auto out) {
         return std::vector<std::string>{"import-svg", in, "-o", out};
       }},
      {"export-svg", font_input,
       [](auto in, auto out) {
         return std::vector<std::string>{"export-svg", in, "-o", out};
       }},
      {"render", font_input,
       [](auto in, auto out) {
         return std::vector<std::string>{"render", in, "HI", "-o", out};
       }},
      {"sheet", font_input,
       [](auto in, auto out) {
         return std::vector<std::string>{"sheet", in, "-o", out};
       }},
      {"check", font_input,
       [](auto in, auto) {
         return std::vector<std::string>{"check", in};
       }},
      {"show", font_input,
       [](auto in, auto) {
         return std::vector<std::string>{"show", in, "HI"};
       }},
  };
  return all;
}

// Builds the command line for two different outputs and compares them. For check both are
// {"check", "in"}, so the answer is true; for export the last word is "out" in one and "other" in
// the other, so it is false. A new entry is sorted correctly only if its args function passes on
// each output it is given.
bool writes_standard_output_only(const Subcommand& s) {
  return s.args("in", "out") == s.args("in", "other");
}

// ---- no output onto an input ------------------------------------------------------------------

TEST(Outputs, NoSubcommandWritesOntoItsInput) {
  for (const Subcommand& s : subcommands()) {
    const std::string tag = std::string("self-") + s.name;
    const std::string in = s.input(tag);
    // Taken once, before the three attempts on this input, so damage done by any of them shows in
    // the comparison after it.
    const std::string before = fixture::read_file(in);
    const std::string hard = fixture::temp_dir() + "/" + tag + "-hard";
    const std::string soft = fixture::temp_dir() + "/" + tag + "-soft";
    // A hard link is a second name for the same inode: comparing path names, even resolved ones,
    // would not reveal that it is the input.
    ASSERT_EQ(::link(in.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(in.c_str(), soft.c_str()), 0);
    // These names end in .skf, .json and the like, or in -hard and -soft with no extension, and
    // most are not what the subcommand may write. The expected message is still the one about the
    // input, so that check has to come before the one on extensions.
    for (const std::string& out : {in, hard, soft}) {
      SCOPED_TRACE(std::string(s.name) + " onto " + out);
      fixture::Run r;
      std::string where = out;
      if (writes_standard_output_only(s)) {
        fixture::RunOptions o;
        o.stdout_path = out;
        o.stdout_append = true;  // '>>' leaves the font whole for the command to read
        r = strokefont(s.args(in, ""), o);
        where = "standard output";
      } else {
        r = strokefont(s.args(in, out));
      }
      EXPECT_EQ(r.status, 1);
      // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
      // rest of the message free.
      EXPECT_EQ(r.err.rfind("strokefont: " + where + ": is the input file", 0), 0u) << r.err;
      EXPECT_EQ(fixture::read_file(in), before);
      // Putting a new file in place of the link would leave the input's bytes intact, so the link
      // itself is checked too.
      EXPECT_TRUE(is_symlink(soft));
    }
  }
}

// ---- where the bytes go -----------------------------------------------------------------------

TEST(Outputs, LinksAreFollowedAndModesKept) {
  const std::string dir = fixture::temp_dir() + "/dest";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::string target = temp_text("dest/target.json", "old");
  // The link's text is relative, so it resolves from the link's own folder and not from the
  // directory the command runs in.
  ASSERT_EQ(::symlink("target.json", (dir + "/link.json").c_str()), 0);
  // made.json doesn't exist yet: writing through this link has to create it beside the link.
  ASSERT_EQ(::symlink("made.json", (dir + "/dangling.json").c_str()), 0);
  const std::string secret = temp_text("dest/secret.json", "old");
  // 0600 is narrower than what a newly created file usually gets, so a replacement file that
  // didn't take over the mode would show below.
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string a = temp_text("dest/a.json", "old");
  ASSERT_EQ(::link(a.c_str(), (dir + "/b.json").c_str()), 0);

  // Without -o the export goes to standard output, and these bytes are what each file below must
  // hold. If they were empty, the comparisons would have nothing to prove.
  const std::string json = strokefont({"export", SAMPLE_FONT}).out;
  ASSERT_FALSE(json.empty());
  for (const char* out : {"link.json", "dangling.json", "secret.json", "a.json"}) {
    const fixture::Run r = strokefont({"export", SAMPLE_FONT, "-o", dir + "/" + out});
    EXPECT_EQ(r.status, 0) << out << ": " << r.err;
  }
  EXPECT_TRUE(is_symlink(dir + "/link.json"));
  EXPECT_EQ(fixture::read_file(target), json);
  EXPECT_TRUE(is_symlink(dir + "/dangling.json"));
  EXPECT_EQ(fixture::read_file(dir + "/made.json"), json);
  EXPECT_EQ(fixture::read_file(secret), json);
  EXPECT_EQ(mode_of(secret) & 0777, 0600u);
  EXPECT_EQ(fixture::read_file(dir + "/b.json"), json);  // still one file with two names
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  // The two names are a.json and b.json. Replacing a.json with a new file would drop the count to
  // 1 and leave "old" in b.json.
  EXPECT_EQ(st.st_nlink, 2u);
  // A shorter output into a file with two names leaves nothing of the old bytes behind.
  const std::string svg = strokefont({"export-svg", SAMPLE_FONT, "-o", "-"}).out;
  const std::string shorter = dir + "/short.svg";
  // The extra name ends in .svg because export-svg refuses .json. The result is then read back
  // through a.json, which shows that the shared file itself was rewritten.
  ASSERT_EQ(::link(a.c_str(), shorter.c_str()), 0);
  ASSERT_EQ(strokefont({"export-svg", SAMPLE_FONT, "-o", shorter}).status, 0);
  EXPECT_EQ(fixture::read_file(a), svg);
}

TEST(Outputs, DevicesAndPipesAreWrittenInPlace) {
  const fixture::Run null = strokefont({"export", SAMPLE_FONT, "-o", "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
  // A link to a device, as /dev/stdout is, writes the device and stays a link.
  const std::string to_null = fixture::temp_dir() + "/to-null";
  ASSERT_EQ(::symlink("/dev/null", to_null.c_str()), 0);
  EXPECT_EQ(strokefont({"render", SAMPLE_FONT, "HI", "-o", to_null}).status, 0);
  EXPECT_TRUE(is_symlink(to_null));
  // /dev/full fails each write with ENOSPC, so this checks that a failed write reaches the exit
  // status and the message.
  const fixture::Run full = strokefont({"render", SAMPLE_FONT, "HI", "-o", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "strokefont: /dev/full: No space left on device\n");

  const std::string fifo = fixture::temp_dir() + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Nobody reads it: an error at once rather than a wait for ever.
  const fixture::Run unread = strokefont({"export", SAMPLE_FONT, "-o", fifo});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err,
            "strokefont: " + fifo + ": a pipe that no process reads; nothing was written\n");
  std::string got;
  // The thread fills `got` by reference, so the string may be looked at only after the join.
  std::thread reader([&] {
    // Opening a pipe for reading blocks until some process opens it for writing, which is why this
    // can't run on the main thread.
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    // read returns 0 once the last writer has closed its end, and that ends the loop.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(fd);
  });
  fixture::Run read;
  // The thread may not have reached its open when the first run starts, and a run without a reader
  // fails at once as above. Up to 200 tries with 10 ms pauses allow it about two seconds.
  for (int tries = 0; tries < 200; ++tries) {  // until the reader has opened its end
    read = strokefont({"render", SAMPLE_FONT, "HI", "-o", fifo});
    if (read.status == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  EXPECT_EQ(read.status, 0) << read.err;
  // The eight-byte PNG signature. The pipe's name has no extension, yet render accepts it and
  // writes PNG.
  EXPECT_EQ(got.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
}

// ---- what may be written where ----------------------------------------------------------------

TEST(Outputs, AnExtensionTheSubcommandCannotWriteIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string d = fixture::temp_dir();
  const std::vector<Case> cases = {
      {{"render", SAMPLE_FONT, "HI", "-o", d + "/hi.jpg"},
       "strokefont render: " + d +
           "/hi.jpg: render writes .png, .svg or .pdf files (or - for standard output), not "
           ".jpg\n"},
      {{"sheet", SAMPLE_FONT, "-o", d + "/sheet"},
       "strokefont sheet: " + d +
           "/sheet: the name has no extension; sheet writes .png, .svg or .pdf files (or - for "
           "standard output)\n"},
      {{"export", SAMPLE_FONT, "-o", d + "/sans.skf"},
       "strokefont export: " + d +
           "/sans.skf: export writes .json files (or - for standard output), not .skf\n"},
      {{"compile", SAMPLE_JSON, "-o", d + "/sans.json"},
       "strokefont compile: " + d +
           "/sans.json: compile writes .skf files (or - for standard output), not .json\n"},
      {{"export-svg", SAMPLE_FONT, "-o", d + "/sans.png"},
       "strokefont export-svg: " + d +
           "/sans.png: export-svg writes .svg files (or - for standard output), not .png\n"},
      {{"export", SAMPLE_FONT, "-o", d},
       "strokefont: " + d + ": is a folder; name a file to write\n"},
  };
  for (const Case& c : cases) {
    const fixture::Run r = strokefont(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    // Reads the output path as the last argument, so each case must end with it. The folder case
    // is exempt because `d` exists beforehand.
    EXPECT_FALSE(fixture::file_exists(c.args.back()) && c.args.back() != d);
  }
  // Upper-case extensions are the same kind.
  EXPECT_EQ(strokefont({"render", SAMPLE_FONT, "HI", "-o", d + "/HI.PNG"}).status, 0);
}

// A terminal to send standard output to: the far end of a fresh pseudo-terminal.
class Terminal {
 public:
  // The far end can be opened only after grantpt and unlockpt, so its path is asked for last. If a
  // step fails, path_ stays empty, which the test checks before using it. O_NOCTTY keeps the
  // terminal from becoming the test process's controlling terminal.
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
      path_ = ::ptsname(master_);
  }
  // Closing the master hangs up the far end, so the object has to outlive each run that writes to
  // path().
  ~Terminal() {
    if (master_ >= 0) ::close(master_);
  }
  const std::string& path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

TEST(Outputs, BinaryBytesNeverGoToATerminal) {
  Terminal tty;
  ASSERT_FALSE(tty.path().empty());
  fixture::RunOptions on_tty;
  on_tty.stdout_path = tty.path();
  const std::string refusal =
      " is a terminal; the output is %s bytes: redirect it to a file or a "
      "pipe, or name a file with -o\n";
  // Fills the %s of a copy of `refusal`, which stays reusable. said("compile", "standard output",
  // "SKF") gives "strokefont compile: standard output is a terminal; the output is SKF bytes:
  // ...".
  auto said = [&](const std::string& sub, const std::string& where, const std::string& kind) {
    std::string text = refusal;
    text.replace(text.find("%s"), 2, kind);
    return "strokefont " + sub + ": " + where + text;
  };
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The last case names the terminal's path with -o instead of using standard output, so the
  // message must name that path.
  const std::vector<Case> cases = {
      {{"render", SAMPLE_FONT, "HI", "-o", "-"}, said("render", "standard output", "PNG")},
      {{"render", SAMPLE_FONT, "HI", "-o", "-", "--size", "20"},
       said("render", "standard output", "PNG")},
      {{"compile", SAMPLE_JSON, "-o", "-"}, said("compile", "standard output", "SKF")},
      {{"sheet", SAMPLE_FONT, "-o", tty.path()}, said("sheet", tty.path(), "PNG")},
  };
  for (const Case& c : cases) {
    const fixture::Run r = strokefont(c.args, on_tty);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  // Text is fine on a terminal.
  EXPECT_EQ(strokefont({"export", SAMPLE_FONT}, on_tty).status, 0);
  EXPECT_EQ(strokefont({"export-svg", SAMPLE_FONT, "-o", "-"}, on_tty).status, 0);
}

}  // namespace
