/*
 * Starts a program with posix_spawn, waits for it and returns how it ended together with what it
 * wrote. Arguments and environment are gathered first, then the three standard descriptors are
 * described as file actions, and the output files are read only once the child has ended. Each
 * call takes the next serial number for its file names, so one run does not overwrite the output
 * of an earlier one in the same process.
 */
#include "support/run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/fixture.h"

extern char** environ;

namespace fixture {

Run run(const std::string& program, const std::vector<std::string>& args,
        const RunOptions& options) {
  static int serial = 0;
  const std::string stem = temp_dir() + "/run" + std::to_string(++serial);
  const std::string out_path = stem + ".out", err_path = stem + ".err";

  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into argv_s, so they are taken once it is complete: growing it afterwards
  // could move the strings and leave them dangling.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
  env_s.insert(env_s.end(), options.extra_env.begin(), options.extra_env.end());
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipe_fds[2] = {-1, -1};
  if (options.stdout_closed_pipe) {
    // The reader goes away before the command starts, so that its first write meets no reader.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Run{};
    ::close(pipe_fds[0]);
    // The copy on descriptor 1 does not inherit close-on-exec, so the command keeps it while the
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  } else {
    const std::string& path = options.stdout_path.empty() ? out_path : options.stdout_path;
    const int mode = options.stdout_append ? O_APPEND : O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | mode, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // A closed pipe acts on the command as on any shell tool, whatever this process ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  Run r;
  // posix_spawn returns the error number itself, and takes program as a path without searching
  // PATH.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (options.stdout_closed_pipe) ::close(pipe_fds[1]);
  if (spawned != 0) {
    posix_spawn_file_actions_destroy(&actions);
    r.err = "cannot start " + program;
    return r;
  }
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  // A signal handled in this process can interrupt the wait, so it is repeated until the child is
  // reaped.
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  if (options.stdout_path.empty() && !options.stdout_closed_pipe) r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

}  // namespace fixture
