// The built binary on a real pseudo-terminal: send keys, wait for texts, read the mode.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace vozodor::test_support {

// How the program sits on its terminal.
enum class Job {
  kSessionLeader,  // it leads the terminal's session itself
  kForeground,     // a job-control parent leads the session and makes it the foreground job
  kBackground,     // a job-control parent leads the session and keeps the foreground itself
};

struct PtyOptions {
  Job job = Job::kSessionLeader;
  // Standard output goes to a pipe whose reader has already gone, as with `| head -c 0`.
  bool output_to_closed_pipe = false;
  // Standard output goes to this file instead, as with `> file`, when it is named.
  std::string output_file;
  // The program to run: the editor unless another is named.
  std::string program = VOZODOR_BINARY;
  // Variables set for the program, as "NAME=value", on top of the tests' own environment.
  std::vector<std::string> environment;
};

class PtySession {
 public:
  // Starts the program in `folder` on a new 25x80 terminal that it has as its controlling one.
  PtySession(const std::vector<std::string>& args, const std::string& folder,
             PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(std::string_view bytes);
  // Gives the terminal a new size, as a terminal emulator does when its window is resized; the
  // kernel then sends SIGWINCH to the terminal's foreground.
  void resize(int rows, int columns);
  // Reads output until `text` appears behind the last text waited for; false on time-out.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  // Reads output until `seen` holds of all the output so far; false on time-out.
  bool wait_until(const std::function<bool(const std::string& output)>& seen,
                  int timeout_ms = 5000);
  // Waits for the program to end and reads what it wrote last.
  ProcessResult wait_exit(int timeout_ms = 5000);

  const std::string& output() const { return output_; }
  // The terminal's mode as the program leaves it (read on our own descriptor of it).
  termios mode() const;
  // The terminal's mode before the program started.
  const termios& initial_mode() const { return initial_mode_; }
  // Waits until the terminal is in key mode (no canonical input); false on time-out.
  bool wait_for_key_mode(int timeout_ms = 5000) const;
  // Waits until the terminal is in line mode (canonical input); false on time-out.
  bool wait_for_line_mode(int timeout_ms = 5000) const;
  // Waits until the program is stopped by job control; false on time-out.
  bool wait_stopped(int timeout_ms = 5000) const;
  // Waits until the program sleeps, as it does in its read once a screen is out; false on
  // time-out.
  bool wait_sleeping(int timeout_ms = 5000) const;
  // How often the program has gone to sleep so far (its voluntary context switches).
  long sleeps() const;
  // Waits until the program has gone to sleep again after `sleeps()` gave `before`, as it does
  // once a signal that woke it is handled; false on time-out.
  bool wait_slept_again(long before, int timeout_ms = 5000) const;
  // The program's own process id.
  pid_t pid() const { return program_; }

 private:
  bool read_some(int timeout_ms);
  bool wait_for_state(char state, int timeout_ms) const;

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;      // the child this object waits for: the program or its job-control parent
  pid_t program_ = -1;  // the program
  bool job_control_ = false;
  bool ended_ = false;
  std::string output_;
  std::size_t seen_ = 0;
  termios initial_mode_{};
};

// Tells whether two terminal modes are the same in every flag and control character.
bool same_mode(const termios& a, const termios& b);

}  // namespace vozodor::test_support
