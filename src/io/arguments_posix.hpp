// The command line on POSIX systems: the words the shell made, which carry the bytes as typed
// and are expanded already.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vozodor::io {

// The arguments after the program's name.
inline std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Nothing: every argument is as typed.
inline std::optional<std::string> switch_as_typed() { return std::nullopt; }

}  // namespace vozodor::io
