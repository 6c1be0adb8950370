#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "support/files.hpp"

namespace vozodor::test_support {

namespace {

// In the child: standard output to a file, emptied first.
void output_to_file(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
}

// In the job-control parent, as a shell runs a job: the program in a process group of its own,
// in the foreground or not; the parent waits for it and ends with its status, 128 + the signal
// when a signal ended it. The program's id goes out through `report`.
[[noreturn]] void run_as_job(const std::vector<std::string>& args, const std::string& program_path,
                             bool foreground, bool closed_output, const std::string& output_file,
                             int report) {
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    if (foreground) {
      // Taken before the program starts, with SIGTTOU held back while this process group is
      // still in the background.
      sigset_t hold;
      sigset_t old;
      sigemptyset(&hold);
      sigaddset(&hold, SIGTTOU);
      sigprocmask(SIG_BLOCK, &hold, &old);
      tcsetpgrp(0, getpid());
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    if (closed_output) {
      output_to_closed_pipe();
    }
    if (!output_file.empty()) {
      output_to_file(output_file);
    }
    close(report);
    exec_program(args, program_path);
  }
  setpgid(program, program);
  [[maybe_unused]] const ssize_t put = write(report, &program, sizeof program);
  close(report);
  // The program's end is read without reaping it: while this parent lives, the program's id is
  // a zombie's, never another process's, so that the session may still signal it.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOWAIT) < 0) {
  }
  _exit(ended.si_code == CLD_EXITED ? ended.si_status : 128 + ended.si_status);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& args, const std::string& folder,
                       PtyOptions options)
    : job_control_(options.job != Job::kSessionLeader) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  tcgetattr(slave_, &initial_mode_);
  int report[2] = {-1, -1};
  if (job_control_ && pipe(report) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    close(slave_);
    if (chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    // The terminal is the emulator's, whatever the caller's TERM says (dumb in an editor's
    // compile buffer or a CI runner); a test may name another.
    setenv("TERM", "xterm", 1);
    // The code page of the names is a test's own choice: the shell's never reaches the program.
    unsetenv("VOZODOR_CHARSET");
    for (const std::string& variable : options.environment) {
      putenv(const_cast<char*>(variable.c_str()));  // the copy in this child lives until exec
    }
    if (job_control_) {
      close(report[0]);
      run_as_job(args, options.program, options.job == Job::kForeground,
                 options.output_to_closed_pipe, options.output_file, report[1]);
    }
    if (options.output_to_closed_pipe) {
      output_to_closed_pipe();
    }
    if (!options.output_file.empty()) {
      output_to_file(options.output_file);
    }
    exec_program(args, options.program);
  }
  program_ = pid_;
  if (job_control_) {
    close(report[1]);
    if (read(report[0], &program_, sizeof program_) != sizeof program_) {
      program_ = -1;
    }
    close(report[0]);
  }
}

bool PtySession::wait_for_key_mode(int timeout_ms) const {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if ((mode().c_lflag & ICANON) == 0) {
      return true;
    }
    usleep(5000);
  }
  return false;
}

bool PtySession::wait_for_line_mode(int timeout_ms) const {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if ((mode().c_lflag & ICANON) != 0) {
      return true;
    }
    usleep(5000);
  }
  return false;
}

bool PtySession::wait_for_state(char state, int timeout_ms) const {
  const std::string stat_path = "/proc/" + std::to_string(program_) + "/stat";
  for (int waited = 0;; waited += 5) {
    // The state follows the name, which stands in brackets and may hold anything.
    const std::optional<Bytes> stat = read_file(stat_path);
    const std::string text = stat ? std::string(stat->begin(), stat->end()) : std::string();
    const std::size_t name_end = text.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < text.size() &&
        text[name_end + 2] == state) {
      return true;
    }
    if (waited >= timeout_ms) {
      return false;
    }
    usleep(5000);
  }
}

long PtySession::sleeps() const {
  const std::optional<Bytes> status = read_file("/proc/" + std::to_string(program_) + "/status");
  const std::string text = status ? std::string(status->begin(), status->end()) : std::string();
  const std::string field = "\nvoluntary_ctxt_switches:";
  const std::size_t at = text.find(field);
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + field.size());
}

bool PtySession::wait_slept_again(long before, int timeout_ms) const {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if (sleeps() > before && wait_for_state('S', 0)) {
      return true;
    }
    usleep(5000);
  }
  return false;
}

bool PtySession::wait_stopped(int timeout_ms) const { return wait_for_state('T', timeout_ms); }

bool PtySession::wait_sleeping(int timeout_ms) const { return wait_for_state('S', timeout_ms); }

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

PtySession::~PtySession() {
  // A job-control parent that has ended has waited for its program, whose id may then be
  // another process's: only a parent still there leaves the program's id its own.
  if (!ended_ && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (program_ > 0 && program_ != pid_) {
      kill(program_, SIGKILL);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(master_, bytes.data(), bytes.size());
    if (put <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

bool PtySession::read_some(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0 || (p.revents & POLLIN) == 0) {
    return false;
  }
  char buffer[4096];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) {
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool PtySession::wait_for(std::string_view text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::size_t found = output_.find(text, seen_);
    if (found != std::string::npos) {
      seen_ = found + text.size();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    read_some(static_cast<int>(left.count()));
  }
}

bool PtySession::wait_until(const std::function<bool(const std::string& output)>& seen,
                            int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!seen(output_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    read_some(static_cast<int>(left.count()));
  }
  return true;
}

ProcessResult PtySession::wait_exit(int timeout_ms) {
  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (!ended_) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return result;
    }
    read_some(10);
  }
  while (read_some(20)) {
  }
  if (WIFEXITED(status) && job_control_ && WEXITSTATUS(status) > 128) {
    result.signal = WEXITSTATUS(status) - 128;  // the job-control parent's report
  } else if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.output = output_;
  return result;
}

termios PtySession::mode() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace vozodor::test_support
