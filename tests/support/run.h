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

// Runs program with args; extra_env entries ("NAME=value") are added to the environment.
Run run(const std::string& program, const std::vector<std::string>& args,
        const std::vector<std::string>& extra_env = {});

}  // namespace fixture
