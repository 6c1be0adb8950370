// Entry point: the real terminal, file system and surroundings, then the run.
#include <string>
#include <vector>

#include "app/run.hpp"
#include "console/console.hpp"
#include "console/native_terminal.hpp"
#include "io/native.hpp"
#include "io/streams.hpp"
#include "text/charset.hpp"
#include "text/locale.hpp"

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
  const vozodor::app::Surroundings surroundings{
      vozodor::text::charset_variable(), &vozodor::text::locale_is_utf8,
      &vozodor::text::why_not_utf8, &vozodor::text::how_to_get_utf8};
  return vozodor::app::run(args, console, files, probe, surroundings);
}
