// The command line on POSIX systems: the words the shell made, which carry the bytes as typed
// and are expanded already.
#pragma once

#include <string>
#include <vector>

namespace vozodor::io {

// The arguments after the program's name.
inline std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace vozodor::io
