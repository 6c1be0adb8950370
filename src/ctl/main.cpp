// vozodorctl: the configuration record from scripts, on the real files and streams, in the
// process's surroundings.
#include <string>
#include <vector>

#include "ctl/command_line.hpp"
#include "ctl/fields.hpp"
#include "io/native.hpp"
#include "text/surroundings.hpp"

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard descriptor must not become a file of ours, and
  // messages must not go into one.
  const auto closed = vozodor::io::open_missing_standard_streams();
  if (!closed) {
    return vozodor::ctl::kIoError;
  }
  vozodor::io::native::FileSystem files;
  vozodor::io::native::Streams streams(*closed);
  vozodor::io::native::PathProbe probe;
  vozodor::ctl::Platform platform{files, streams, probe};
  const std::vector<std::string> args = vozodor::io::arguments(argc, argv);
  vozodor::text::Surroundings surroundings = vozodor::text::process_surroundings();
  surroundings.switch_as_typed = vozodor::io::switch_as_typed();
  return vozodor::ctl::run(args, platform, surroundings);
}
