#include "dump/command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "dump/report.h"
#include "fontfile/input.h"

#ifndef SKRIB_VERSION
#error "SKRIB_VERSION comes from the build: the project's version"
#endif

namespace dump {

namespace {

// The usage text: the title, a notice, then the usage line exactly as the command has always
// printed it (it names the font file only).
constexpr char help[] = "Dump Font File (skrib " SKRIB_VERSION
                        ": a second file name receives the two value lines)"
                        "\n\nUsage is:  SKRIB [font file name] \n";

// What --help prints: both arguments, what goes where, the statuses.
constexpr char long_help[] =
    "skrib " SKRIB_VERSION
    ": dumps a stroked vector font file (.skf) as a report of every record and stroke\n"
    "\n"
    "Usage: skrib FONT [OUTFILE]\n"
    "       skrib --help | --version\n"
    "\n"
    "  FONT     the font file; it is only ever read\n"
    "  OUTFILE  receives the two value lines (\"Prefix Size\" and \"Font Size\"); the rest of the\n"
    "           report goes to standard output. Without it, all of the report does.\n"
    "\n"
    "Exit status: 0 the report is complete and the font lies within the format's limits;\n"
    "1 wrong arguments, a file that cannot be opened, read or written; 2 the report is\n"
    "complete, but the font lies outside the limits (each break is a warning on standard\n"
    "error); 100 a character's stroke array cannot be allocated.\n"
    "\n"
    "Example: skrib /usr/share/skrib/sans.skf | less\n"
    "See man skrib; strokefont does the rest (export, compile, check, import, draw).\n";

// Whether a file is the font, by any path or link.
bool is_the_font(const struct stat& st, const fontfile::FileInput& font) {
  return st.st_dev == font.device() && st.st_ino == font.inode();
}

// The output file, opened without truncating so that it can first be compared with the font.
class OutputFile {
 public:
  enum class Result { Opened, CannotOpen, IsTheFont };

  Result open(const char* path, const fontfile::FileInput& font) {
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) return Result::CannotOpen;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Result::CannotOpen;
    if (is_the_font(st, font)) return Result::IsTheFont;
    // Emptied like a shell's '>' would; devices and pipes have nothing to empty.
    if (S_ISREG(st.st_mode) && ::ftruncate(fd_, 0) != 0) return Result::CannotOpen;
    return Result::Opened;
  }
  int fd() const { return fd_; }
  // Closes the file and returns 0 or the errno of a failed close.
  int close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }
  ~OutputFile() { close(); }

 private:
  int fd_ = -1;
};

// A write failure of a stream, reported once; a reader that went away is no failure to report.
bool report_write_failure(ReportStream& err, int error, const char* what, const char* path) {
  if (error == 0) return false;
  if (error != EPIPE) {
    if (path)
      err.format("\nLumivex: Can not write %s %s: %s.\n", what, path, std::strerror(error));
    else
      err.format("\nLumivex: Can not write %s: %s.\n", what, std::strerror(error));
  }
  return true;
}

}  // namespace

int run_skrib(int argc, const char* const* argv, FdSink& stdout_sink, FdSink& stderr_sink) {
  ReportStream err(stderr_sink, 4096);
  // Asked for alone, help and the version go to standard output and are no failure.
  if (argc == 2 &&
      (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    ReportStream out(stdout_sink, 4096);
    out.put(std::strcmp(argv[1], "--help") == 0 ? long_help : "skrib " SKRIB_VERSION "\n");
    out.flush();
    if (!report_write_failure(err, stdout_sink.error(), "standard output", nullptr))
      return kStatusComplete;
    err.flush();
    return kStatusFailure;
  }
  if (argc < 2 || argc > 3) {
    err.put(help);
    err.flush();
    return kStatusFailure;
  }

  fontfile::Result<fontfile::FileInput> ffile = fontfile::FileInput::open(argv[1]);
  if (!ffile) {
    err.format("\nLumivex: Can not open input file %s.\n", argv[1]);
    err.flush();
    return kStatusFailure;
  }

  // A standard output redirected to the font, as "skrib font.skf >> font.skf" does, would write
  // the report into the font being read.
  struct stat out_st {};
  if (::fstat(stdout_sink.fd(), &out_st) == 0 && is_the_font(out_st, *ffile)) {
    err.format("\nLumivex: Standard output is the font file %s itself.\n", argv[1]);
    err.flush();
    return kStatusFailure;
  }

  OutputFile output;
  std::optional<FdSink> file_sink;
  if (argc == 3) {
    switch (output.open(argv[2], *ffile)) {
      case OutputFile::Result::Opened:
        file_sink.emplace(output.fd());
        break;
      case OutputFile::Result::CannotOpen:
        err.format("\nLumivex: Can not open output file %s.\n", argv[2]);
        err.flush();
        return kStatusFailure;
      case OutputFile::Result::IsTheFont:
        err.format("\nLumivex: Output file %s is the font file itself.\n", argv[2]);
        err.flush();
        return kStatusFailure;
    }
  }

  // Into a pipe or a terminal, the reader sets the pace: measured, the listing's threads only
  // ever lengthened the wall time there (bench/threads.sh). Into a file they pay on long reports.
  std::optional<unsigned> listing_workers;
  if (!S_ISREG(out_st.st_mode)) listing_workers = 0;

  ReportStream out(stdout_sink);
  std::optional<ReportStream> file_stream;
  // The value lines are in OUTFILE as soon as they are made, so that it holds them however
  // standard output ends: full, or a reader that stopped reading (a pipe into head ends the
  // process there).
  if (file_sink) {
    file_stream.emplace(*file_sink);
    file_stream->write_through();
  }
  ReportStream& OFile = file_stream ? *file_stream : out;

  fontfile::FontTables tables;
  int status = dump_font({*ffile, out, OFile, err, argv[1], listing_workers}, tables);

  out.flush();
  bool write_failed = report_write_failure(err, stdout_sink.error(), "standard output", nullptr);
  if (file_stream) {
    file_stream->flush();
    int error = file_sink->error();
    const int close_error = output.close();
    if (error == 0) error = close_error;
    write_failed |= report_write_failure(err, error, "output file", argv[2]);
  }
  if (ffile->read_error() != 0) {
    err.format("\nLumivex: Can not read input file %s: %s.\n", argv[1],
               std::strerror(ffile->read_error()));
    status = kStatusFailure;
  }
  if (write_failed && status != kStatusStrokeMemory) status = kStatusFailure;
  err.flush();
  return status;
}

}  // namespace dump
