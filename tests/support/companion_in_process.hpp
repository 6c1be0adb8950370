// Runs the companion in process on the real files, with the streams in memory, in surroundings
// of its own whatever the caller's: no charset variable, a UTF-8 locale, and no colour. For the
// tests of what the command line's tables make (help, usage errors, completion), which need no
// program of their own, and for those that hand the companion a file system of their own.
#pragma once

#include <string>
#include <vector>

#include "ctl/command_line.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "support/memory_streams.hpp"
#include "support/process.hpp"
#include "text/surroundings.hpp"

namespace vozodor::test_support {

struct CompanionInProcess {
  io::PosixFileSystem real_files;
  io::PosixPathProbe probe;
  MemoryStreams streams;
  text::Surroundings surroundings{.locale_is_utf8 = [] { return true; }, .no_color = "1"};

  int run(const std::vector<std::string>& args, io::FileSystem* files = nullptr) {
    ctl::Platform platform{files != nullptr ? *files : real_files, streams, probe};
    return ctl::run(args, platform, surroundings);
  }
};

// One run of the companion in process, told as a run of the program is: its status, its output
// and its errors. Paths in the arguments are the test process's own.
inline ProcessResult run_companion_in_process(const std::vector<std::string>& args,
                                              const std::string& input = "") {
  CompanionInProcess p;
  p.streams.input = input;
  ProcessResult r;
  r.exit_status = p.run(args);
  r.output = p.streams.output;
  r.errors = p.streams.errors;
  return r;
}

}  // namespace vozodor::test_support
