// Runs the built binary with given input bytes and captures its output and status.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vozodor::test_support {

struct ProcessResult {
  int exit_status = -1;  // -1 when it ended by a signal
  int signal = 0;
  bool hung = false;        // still running at the time limit, then killed
  long peak_memory_kb = 0;  // the largest resident size it reached
  std::string output;
  std::string errors;
};

// The programs that the binary-level tests run: the editor and the companion built here, or the
// programs that VOZODOR_PROGRAM and VOZODORCTL_PROGRAM name instead, such as the wrappers that
// run the Windows builds under wine. A test names the built ones (VOZODOR_BINARY,
// VOZODORCTL_BINARY); exec_program runs what these give for them.
const std::string& editor_program();
const std::string& companion_program();
// Tells whether those programs are Windows builds (VOZODOR_PROGRAMS_FOR=windows): the cases
// that mean nothing there skip, saying why.
bool programs_are_windows();
// The Debian architecture whose build those programs are when they run under qemu-user
// (VOZODOR_PROGRAMS_FOR=linux-arm64, linux-armhf, linux-i386), empty for the build machine's own:
// the limits that a case sets on a program bound the emulator too.
std::string emulated_machine();
// Why the tests that read a program's raw bytes on a pseudo-terminal leave the Windows build out.
inline constexpr const char* kConsoleHostBytes =
    "on a pseudo-terminal, wine's console host sends the screen with bytes of its own; "
    "windows_test.cpp reads the Windows build's screens rendered";

// How the child is set up beyond the usual redirections.
struct Launch {
  // Runs in the child after standard input, output and errors are in place, just before the
  // program starts: closes a descriptor, sets a limit, changes the user. Like `environment`, it
  // is for tests that start programs from one thread alone: it may allocate (see Command).
  std::function<void()> in_child;
  // Variables set for the program, as "NAME=value", on top of the tests' own, once `in_child`
  // has run.
  std::vector<std::string> environment;
  // A descriptor to take as standard input instead of a file holding the input.
  int input_fd = -1;
  // The program is killed and reported as hung when it runs longer.
  int time_limit_ms = 20000;
  // The program to run: the editor unless another is named.
  std::string program = VOZODOR_BINARY;
};

// Where a started program's standard streams go: files by their paths, /dev/null for an empty
// one; `launch.input_fd`, when set, stands for the input.
struct Redirection {
  std::string input;
  std::string output;
  std::string errors;
};

// In a child: standard output to a pipe nobody reads from any more, as with `| head -c 0`.
void output_to_closed_pipe();

// Starts the program with `args` in `folder` and does not wait for it: the one way the tests and
// the benchmarks start a program.
pid_t start_program(const std::vector<std::string>& args, const std::string& folder,
                    const Launch& launch, const Redirection& streams);

// How a started program ended.
struct Ending {
  int exit_status = -1;  // -1 when it ended by a signal or hung
  int signal = 0;
  bool hung = false;
  long peak_memory_kb = 0;
};

// Waits for a started program; past `time_limit_ms` (unless negative) it is killed and hung.
Ending wait_for(pid_t pid, int time_limit_ms = -1);

// A program and its arguments made ready for the exec before the fork. A child of a test with
// threads may, until its exec, meet a lock that another thread held at the fork, the
// allocator's among them, and wait for it for ever: there it allocates nothing.
class Command {
 public:
  // The program that runs for `named` (the environment's in place of a built one), given `args`.
  Command(const std::vector<std::string>& args, const std::string& named);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  // In a child process: replaces it with the program; never returns (status 127 when it cannot
  // start).
  [[noreturn]] void exec() const;

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// In a child process: replaces it with the program, given `args`; never returns. The built
// editor and companion are replaced by the programs the environment names for them. It
// allocates: a child of a test with threads takes a Command made before the fork.
[[noreturn]] void exec_program(const std::vector<std::string>& args,
                               const std::string& program = VOZODOR_BINARY);

// Runs the program with `args` in `folder`, standard input from `input` (a file, so the end
// of input is real), and waits for it.
ProcessResult run_binary(const std::vector<std::string>& args, const std::string& input,
                         const std::string& folder, const Launch& launch = {});
// The same for the companion, the one the environment names.
ProcessResult run_companion(const std::vector<std::string>& args, const std::string& folder,
                            const std::string& input = "", Launch launch = {});

// Where the tests run as root: makes the child the unprivileged user "nobody", so that file
// permissions apply to it. False when there is no such user.
bool can_drop_privileges();
void drop_privileges();

}  // namespace vozodor::test_support
