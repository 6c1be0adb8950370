// Runs the whole program in-process on a real file, with a scripted terminal.
#pragma once

#include <optional>
#include <string>

#include "app/config_file.hpp"
#include "record/config_record.hpp"
#include "support/files.hpp"

namespace vozodor::test_support {

struct Outcome {
  int status = -1;
  std::string output;
  std::optional<Bytes> file;  // the configuration file afterwards, nothing when missing
  std::size_t writes = 0;
};

struct RunOptions {
  bool terminal = false;            // whether output counts as a terminal
  io::FileSystem* files = nullptr;  // the real one when null
};

// Runs the editor on `dir`/zuno.cfg, which holds `start` before the run (missing when nothing).
Outcome run_in_process(const TempDir& dir, const std::string& input,
                       const std::optional<Bytes>& start, RunOptions options = {});

Bytes to_bytes(const record::ConfigRecord& record);
// Writes the record's bytes as the file `name` of `dir`.
void write_record(const TempDir& dir, const std::string& name, const record::ConfigRecord& r);

// The first-run walk's answers: list size, six weights, the two paths, then the eleven colours.
std::string general_walk_input(const std::string& user_file, const std::string& bulletin);
std::string walk_input(const std::string& user_file, const std::string& bulletin);
// The record that walk_input() leaves in a new file, written out field by field. The companion's
// tests and the pages' tests write records of their own, with other values.
record::ConfigRecord walked_record(const std::string& user_file, const std::string& bulletin);

}  // namespace vozodor::test_support
