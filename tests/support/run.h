// Runs a built command with its standard output and standard error caught in files.
#pragma once

#include <string>
#include <vector>

namespace fixture {

struct Run {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;
};

struct RunOptions {
  std::vector<std::string> extra_env;  // "NAME=value" entries added to the environment
  std::string stdout_path;             // standard output goes here instead of being caught
  bool stdout_append = false;          // ... opened for appending, as the shell's '>>' does
  bool stdout_closed_pipe = false;     // standard output is a pipe whose reader has gone
};

Run run(const std::string& program, const std::vector<std::string>& args,
        const RunOptions& options = {});

}  // namespace fixture
