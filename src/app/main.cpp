// Entry point: the real terminal, file system and surroundings, then the run.
#include <string>
#include <vector>

#include "app/run.hpp"
#include "console/console.hpp"
#include "console/native_terminal.hpp"
#include "io/native.hpp"
#include "io/streams.hpp"
#include "text/surroundings.hpp"

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard descriptor must not become the record's file.
  if (!vozodor::io::open_missing_standard_streams()) {
    return vozodor::app::kStatusFileError;
  }
  vozodor::console::NativeTerminal terminal;
  vozodor::console::Console console(terminal);
  vozodor::io::native::FileSystem files;
  vozodor::io::native::PathProbe probe;
  const std::vector<std::string> args = vozodor::io::arguments(argc, argv);
  vozodor::text::Surroundings surroundings = vozodor::text::process_surroundings();
  surroundings.switch_as_typed = vozodor::io::switch_as_typed();
  return vozodor::app::run(args, console, files, probe, surroundings);
}
