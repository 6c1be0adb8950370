#include "support/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "support/files.hpp"

namespace vozodor::testing {

namespace {

std::string from_environment(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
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

void exec_program(const std::vector<std::string>& args, const std::string& named) {
  const std::string& program = program_to_run(named);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

ProcessResult run_binary(const std::vector<std::string>& args, const std::string& input,
                         const std::string& folder, const Launch& launch) {
  const TempDir io;
  const std::string in_path = io.file("stdin");
  const std::string out_path = io.file("stdout");
  const std::string err_path = io.file("stderr");
  write_file(in_path, Bytes(input.begin(), input.end()));
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = launch.input_fd >= 0 ? launch.input_fd : open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (launch.in_child) {
      launch.in_child();
    }
    exec_program(args, launch.program);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(launch.time_limit_ms);
  int status = 0;
  rusage usage{};
  ProcessResult result;
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    usleep(2000);
  }
  if (!result.hung && WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (!result.hung && WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.peak_memory_kb = usage.ru_maxrss;
  const Bytes out = read_file(out_path).value_or(Bytes{});
  const Bytes err = read_file(err_path).value_or(Bytes{});
  result.output.assign(out.begin(), out.end());
  result.errors.assign(err.begin(), err.end());
  return result;
}

bool can_drop_privileges() { return geteuid() != 0 || getpwnam("nobody") != nullptr; }

void drop_privileges() {
  if (geteuid() != 0) {
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
      setuid(nobody->pw_uid) != 0) {
    _exit(126);
  }
}

}  // namespace vozodor::testing
