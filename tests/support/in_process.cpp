/*
 * Calls the program's own entry point on a file in a test's folder, with its input taken from a
 * string, and gathers what a test compares afterwards. The other functions make the two halves of
 * such a test: the answers typed on a first walk, and the record those answers stand for. The two
 * must change together.
 */
#include "support/in_process.hpp"

#include "app/run.hpp"
#include "colour/palette.hpp"
#include "console/console.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe.hpp"
#include "io/path_probe_posix.hpp"
#include "support/scripted_terminal.hpp"

namespace vozodor::test_support {

Outcome run_in_process(const TempDir& dir, const std::string& input,
                       const std::optional<Bytes>& start, RunOptions options) {
  const std::string path = dir.file("zuno.cfg");
  // An empty `start` is not the same as none: it writes a file of zero bytes, where none writes no
  // file.
  if (start) {
    write_file(path, *start);
  }
  test_support::ScriptedTerminal terminal(input, options.terminal);
  console::Console console(terminal);
  io::PosixFileSystem real_files;
  io::PosixPathProbe probe;
  // A caller's file system is only borrowed. The starting bytes and the final read go to the real
  // disk all the same, so `file` shows only what reached it there.
  io::FileSystem& files = options.files != nullptr ? *options.files : real_files;
  Outcome outcome;
  outcome.status = app::run({path}, console, files, probe);
  outcome.output = terminal.output();
  outcome.writes = terminal.write_count();
  outcome.file = read_file(path);
  return outcome;
}

void write_record(const TempDir& dir, const std::string& name, const record::ConfigRecord& r) {
  write_file(dir.file(name), to_bytes(r));
}

Bytes to_bytes(const record::ConfigRecord& record) {
  return Bytes(record.bytes().begin(), record.bytes().end());
}

std::string general_walk_input(const std::string& user_file, const std::string& bulletin) {
  // The order is that of the questions, with the message weight (4) before those for files (3 and
  // -2). walked_record() sets the same values by name.
  return "12\n2.5\n-0.5\n1\n4\n3\n-2\n" + user_file + "\n" + bulletin + "\n";
}

std::string walk_input(const std::string& user_file, const std::string& bulletin) {
  std::string input = general_walk_input(user_file, bulletin);
  for (int colour = 1; colour <= 11; ++colour) {
    input += std::to_string(colour) + "\n";
  }
  return input;
}

record::ConfigRecord walked_record(const std::string& user_file, const std::string& bulletin) {
  record::ConfigRecord r;
  r.set_users_listed(12);
  r.set_real(record::kPointsPerKbUp, 2.5f);
  r.set_real(record::kPointsPerKbDown, -0.5f);
  r.set_real(record::kPointsPerCall, 1.0f);
  r.set_real(record::kPointsPerMessage, 4.0f);
  r.set_real(record::kPointsPerFileUp, 3.0f);
  r.set_real(record::kPointsPerFileDown, -2.0f);
  r.set_text(record::kUserFilePath, user_file);
  r.set_text(record::kBulletinPath, bulletin);
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    r.set_text(record::row_colour(slot),
               colour::palette_lookup(static_cast<std::int16_t>(slot)));  // colour n for slot n
  }
  return r;
}

}  // namespace vozodor::test_support
