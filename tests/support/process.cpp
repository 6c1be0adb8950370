/*
 * Starts programs in child processes for tests, waits for them and collects how they ended and
 * what they wrote. A name given by a test is first mapped to the program to run, which the
 * environment may replace, and the argument list is built before the fork. The child then sets up
 * its streams, folder, hook and variables in that order and execs, while the parent gets the
 * process id to pass to wait_for. run_binary joins these steps, with temporary files as the
 * streams.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/files.hpp"

namespace vozodor::test_support {

namespace {

std::string from_environment(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  // A variable set to an empty string counts as unset, so the built path is used.
  return named != nullptr && *named != '\0' ? named : built;
}

// The program to run for the one a test names: the environment's in place of a built one.
const std::string& program_to_run(const std::string& named) {
  if (named == VOZODOR_BINARY) {
    return editor_program();
  }
#ifdef VOZODORCTL_BINARY
  if (named == VOZODORCTL_BINARY) {
    return companion_program();
  }
#endif
  return named;
}

}  // namespace

const std::string& editor_program() {
  // The environment is read once, at the first call; a later change to the variable has no effect
  // in this process.
  static const std::string program = from_environment("VOZODOR_PROGRAM", VOZODOR_BINARY);
  return program;
}

const std::string& companion_program() {
#ifdef VOZODORCTL_BINARY
  static const std::string program = from_environment("VOZODORCTL_PROGRAM", VOZODORCTL_BINARY);
#else
  static const std::string program = from_environment("VOZODORCTL_PROGRAM", "");
#endif
  return program;
}

bool programs_are_windows() {
  const char* system = std::getenv("VOZODOR_PROGRAMS_FOR");
  return system != nullptr && std::strcmp(system, "windows") == 0;
}

std::string emulated_machine() {
  const char* system = std::getenv("VOZODOR_PROGRAMS_FOR");
  // Skips the six characters of the prefix: "linux-arm64" gives "arm64", while "windows" or an
  // unset variable gives an empty string.
  return system != nullptr && std::strncmp(system, "linux-", 6) == 0 ? system + 6 : "";
}

Command::Command(const std::vector<std::string>& args, const std::string& named) {
  words_.push_back(program_to_run(named));
  words_.insert(words_.end(), args.begin(), args.end());
  // The words are all in place before any pointer to them is taken.
  for (std::string& word : words_) {
    // These pointers lead into the strings' own buffers, so words_ must not change or grow
    // afterwards.
    argv_.push_back(word.data());
  }
  argv_.push_back(nullptr);
}

void Command::exec() const {
  // execv does not search PATH and returns only on failure; _exit then ends the child without
  // running exit handlers or flushing stdio buffers copied from the parent.
  execv(argv_.front(), argv_.data());
  _exit(127);
}

void exec_program(const std::vector<std::string>& args, const std::string& named) {
  Command(args, named).exec();
}

void output_to_closed_pipe() {
  int ends[2];
  if (pipe(ends) == 0) {
    // With the read end gone, a write to descriptor 1 raises SIGPIPE, or fails with EPIPE where
    // that signal is ignored.
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
  }
}

pid_t start_program(const std::vector<std::string>& args, const std::string& folder,
                    const Launch& launch, const Redirection& streams) {
  const Command command(args, launch.program);
  const pid_t pid = fork();
  if (pid < 0) {
    // A -1 given back would reach kill() and wait() as "every process".
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    const auto opened = [](const std::string& path, int flags) {
      return open(path.empty() ? "/dev/null" : path.c_str(), flags, 0600);
    };
    const int in = launch.input_fd >= 0 ? launch.input_fd : opened(streams.input, O_RDONLY);
    const int out = opened(streams.output, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = opened(streams.errors, O_WRONLY | O_CREAT | O_TRUNC);
    // The folder changes only after the opens, so relative stream paths start from the caller's
    // folder, but a relative program path from the new one.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The code page of the names is a test's own choice: the shell's never reaches the program.
    unsetenv("VOZODOR_CHARSET");
    if (launch.in_child) {
      launch.in_child();
    }
    for (const std::string& variable : launch.environment) {
      putenv(const_cast<char*>(variable.c_str()));  // the copy in this child lives until exec
    }
    command.exec();
  }
  return pid;
}

Ending wait_for(pid_t pid, int time_limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(time_limit_ms);
  int status = 0;
  rusage usage{};
  Ending ending;
  if (time_limit_ms < 0) {
    wait4(pid, &status, 0, &usage);
  } else {
    // With WNOHANG, wait4 gives 0 while the child still runs, so this polls about every 2 ms.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ending.hung = true;
        kill(pid, SIGKILL);
        // Reaps the killed child and still fills in its resource usage.
        wait4(pid, &status, 0, &usage);
        break;
      }
      usleep(2000);
    }
  }
  // A hung program keeps exit status -1 and signal 0, so the SIGKILL sent above is not reported as
  // its own ending.
  if (!ending.hung && WIFEXITED(status)) {
    ending.exit_status = WEXITSTATUS(status);
  } else if (!ending.hung && WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  }
  ending.peak_memory_kb = usage.ru_maxrss;
  return ending;
}

ProcessResult run_binary(const std::vector<std::string>& args, const std::string& input,
                         const std::string& folder, const Launch& launch) {
  // Files, unlike pipes, cannot fill up and block the program while the parent only waits.
  const TempDir io;
  const Redirection streams{io.file("stdin"), io.file("stdout"), io.file("stderr")};
  write_file(streams.input, Bytes(input.begin(), input.end()));
  const Ending ending =
      wait_for(start_program(args, folder, launch, streams), launch.time_limit_ms);
  ProcessResult result;
  result.exit_status = ending.exit_status;
  result.signal = ending.signal;
  result.hung = ending.hung;
  result.peak_memory_kb = ending.peak_memory_kb;
  // An output file that cannot be read counts as empty output.
  const Bytes out = read_file(streams.output).value_or(Bytes{});
  const Bytes err = read_file(streams.errors).value_or(Bytes{});
  result.output.assign(out.begin(), out.end());
  result.errors.assign(err.begin(), err.end());
  return result;
}

ProcessResult run_companion(const std::vector<std::string>& args, const std::string& folder,
                            const std::string& input, Launch launch) {
  launch.program = companion_program();
  return run_binary(args, input, folder, launch);
}

bool can_drop_privileges() { return geteuid() != 0 || getpwnam("nobody") != nullptr; }

void drop_privileges() {
  if (geteuid() != 0) {
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  // Groups go first: once the user is no longer root, the process may not change them. Status 126
  // tells this failure from the 127 of a failed start.
  if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
      setuid(nobody->pw_uid) != 0) {
    _exit(126);
  }
}

}  // namespace vozodor::test_support
