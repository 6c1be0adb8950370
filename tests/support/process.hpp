// Runs the built binary with given input bytes and captures its output and status.
#pragma once

#include <string>
#include <vector>

namespace vozodor::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when it ended by a signal
  int signal = 0;
  std::string output;
  std::string errors;
};

// In a child process: replaces it with the program, given `args`; never returns.
[[noreturn]] void exec_program(const std::vector<std::string>& args);

// Runs the program with `args` in `folder`, standard input from `input` (a file, so the end
// of input is real), and waits for it.
ProcessResult run_binary(const std::vector<std::string>& args, const std::string& input,
                         const std::string& folder);

}  // namespace vozodor::testing
