// Start-up, loading, recovery, the hand-over to the pages, and every ending with its status.
#include "app/run.hpp"

#include <optional>

#include "app/config_file.hpp"
#include "app/ending.hpp"
#include "app/pages.hpp"

namespace vozodor::app {

namespace {

// Every message and status of an ending, on one screen.
int finish_run(console::Console& console, Ending ending, const std::string& path) {
  switch (ending) {
    case Ending::kNoArgument:
      console.print("Error: Not enough parameters!\n");
      console.print("USAGE: VOZODOR <cfgfile>\n");
      return kStatusNoArgument;
    case Ending::kGaveUp:
      return kStatusFileError;
    case Ending::kCannotRemove:
      console.print("Can't remove file %s! Terminating...\n", console.shown(path).c_str());
      return kStatusFileError;
    case Ending::kCannotCreate:
      console.print("Can't open file %s for wb!\n", console.shown(path).c_str());
      return kStatusFileError;
    case Ending::kSaved:
      return kStatusSaved;
    case Ending::kCannotWrite:
      console.print("Can't write file %s!\n", console.shown(path).c_str());
      return kStatusFileError;
    case Ending::kAborted:
      return kStatusAborted;
    case Ending::kEndOfInput:
      console.print("\nEnd of input, nothing saved.\n");
      return kStatusAborted;
  }
  return kStatusFileError;
}

// Asks whether to give up on an unreadable file; the end of input counts as giving up.
bool operator_gives_up(console::Console& console, const std::string& path) {
  console.print(
      "An error occured when reading ZUNO configuration file %s: Press A to\nabort, any other "
      "key to DELETE it and continue\n",
      console.shown(path).c_str());
  try {
    const unsigned char key = console.read_key();
    return key == 'A' || key == 'a';
  } catch (const console::EndOfInput&) {
    return true;
  }
}

Ending run_file(const std::string& path, console::Console& console, FileSystem& files,
                editors::PathProbe& probe) {
  Session session{console, probe, {}};
  bool first_run = false;
  std::optional<ConfigFile> file;
  if (const std::optional<int> fd = files.open_for_update(path)) {
    file.emplace(files, *fd, path);
    if (!file->load(session.record)) {
      if (operator_gives_up(console, path)) {
        return Ending::kGaveUp;
      }
      // Deleted under its lock, so nobody else can take the doomed file in between.
      if (!file->remove()) {
        return Ending::kCannotRemove;
      }
      // A discarded file starts the walk from a clear record, as a missing one does.
      session.record.clear();
      file.reset();
    }
  }
  if (!file) {
    const std::optional<int> fd = files.create(path);
    if (!fd) {
      return Ending::kCannotCreate;
    }
    file.emplace(files, *fd, path);
    first_run = true;
  }
  try {
    if (run_pages(session, first_run) == Ending::kAborted) {
      return Ending::kAborted;
    }
  } catch (const console::EndOfInput&) {
    return Ending::kEndOfInput;
  }
  return file->save(session.record) ? Ending::kSaved : Ending::kCannotWrite;
}

}  // namespace

int run(const std::vector<std::string>& args, console::Console& console, FileSystem& files,
        editors::PathProbe& probe) {
  const std::string path = args.empty() ? std::string() : args.front();
  const Ending ending = args.empty() ? Ending::kNoArgument : run_file(path, console, files, probe);
  const int status = finish_run(console, ending, path);
  console.finish();
  return status;
}

}  // namespace vozodor::app
