// Reading and saving files whole: what read_file says of what it cannot read, and how a save
// and a backup treat what already has the name.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "fontfile/files.h"
#include "support/fixture.h"

namespace {

struct stat stat_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

std::string text_of(const std::string& path) {
  const auto bytes = fontfile::read_file(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(unread)";
}

TEST(Files, WhatCannotBeReadIsSaidInWordsWithItsErrno) {
  const std::string dir = fixture::temp_dir();
  const std::string fifo = dir + "/files-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    int errno_value;
    std::string message;
  } cases[] = {
      {dir + "/files-none.skf", ENOENT, "No such file or directory"},
      {dir, EISDIR, "Is a directory"},
      {"/dev/null", EINVAL, "not a regular file (a device)"},
      {fifo, EINVAL, "not a regular file (a pipe)"},
  };
  for (const auto& c : cases) {
    const auto r = fontfile::read_file(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().where, c.path);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(r.error().system_error, c.errno_value) << c.path;
  }
}

TEST(Files, ASaveReplacesAFileWholeKeepingItsModeAndWritesSharedFilesInPlace) {
  const std::string dir = fixture::temp_dir();
  const std::string alone = fixture::write_temp("files-alone.skf", {'o', 'l', 'd'});
  ASSERT_EQ(::chmod(alone.c_str(), 0640), 0);
  const ino_t before = stat_of(alone).st_ino;
  ASSERT_TRUE(fontfile::save_file(alone, std::string_view("new")));
  EXPECT_EQ(text_of(alone), "new");
  EXPECT_NE(stat_of(alone).st_ino, before) << "a new file renamed over the old";
  EXPECT_EQ(stat_of(alone).st_mode & 07777, 0640u);

  const std::string shared = fixture::write_temp("files-shared.skf", {'o', 'l', 'd', '!'});
  ASSERT_EQ(::link(shared.c_str(), (dir + "/files-shared-too.skf").c_str()), 0);
  ASSERT_TRUE(fontfile::save_file(shared, std::string_view("new")));
  EXPECT_EQ(text_of(dir + "/files-shared-too.skf"), "new") << "one file with two names";

  const auto nowhere = fontfile::save_file(dir + "/files-missing/out.skf", std::string_view("x"));
  ASSERT_FALSE(nowhere.ok());
  EXPECT_EQ(nowhere.error().text(), dir + "/files-missing/out.skf: cannot be made: the folder " +
                                        dir + "/files-missing does not exist");
}

// A save stopped by a signal halfway through (Ctrl-C in a long plot) leaves the old file as it
// was and no temporary file beside it; a save that fails leaves none either.
TEST(Files, ASaveStoppedHalfwayLeavesNothingBehind) {
  std::string folder = fixture::temp_dir() + "/files-killed-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string out = folder + "/out.gcode";
  ASSERT_TRUE(fontfile::save_file(out, std::string_view("old")));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)fontfile::save_file_streamed(out, [](const fontfile::Sink& sink) {
      sink(std::string(1 << 20, 'x'));
      ::kill(::getpid(), SIGKILL);
      return true;
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  const auto failed = fontfile::save_file_streamed(
      out, [](const fontfile::Sink& sink) { return sink("half"), false; });
  EXPECT_FALSE(failed.ok());

  EXPECT_EQ(text_of(out), "old");
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  while (const dirent* entry = ::readdir(dir))
    if (const std::string name = entry->d_name; name != "." && name != "..") names.push_back(name);
  ::closedir(dir);
  EXPECT_EQ(names, std::vector<std::string>{"out.gcode"});
}

// The backup is a new file in its own name's place, whatever had that name: a link (which
// another user may have planted to have some file of ours overwritten) or another name of the
// file it is the backup of.
TEST(Files, ABackupReplacesTheNameAndNeverWritesThroughIt) {
  const std::string dir = fixture::temp_dir();
  const std::string font = fixture::write_temp("files-font.skf", {'n', 'e', 'w'});
  ASSERT_EQ(::chmod(font.c_str(), 0604), 0);
  const std::string victim = fixture::write_temp("files-victim.txt", {'m', 'i', 'n', 'e'});
  const std::string link = dir + "/files-link.skf~";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  const std::string hard = dir + "/files-hard.skf~";
  ASSERT_EQ(::link(font.c_str(), hard.c_str()), 0);
  for (const std::string& backup : {link, hard}) {
    ASSERT_TRUE(fontfile::save_backup(backup, font, std::string_view("old"))) << backup;
    const struct stat st = stat_of(backup);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << backup;
    EXPECT_EQ(st.st_nlink, 1u) << backup;
    EXPECT_EQ(st.st_mode & 07777, 0604u) << "the font's own mode";
    EXPECT_EQ(text_of(backup), "old");
  }
  EXPECT_EQ(text_of(victim), "mine");
  EXPECT_EQ(text_of(font), "new");
}

}  // namespace
