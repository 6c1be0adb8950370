// The companion's command line (its options, the help, the completion's listings and the run
// of a command), on a platform: the real one from main, a scripted one in
// tests and the fuzzer.
#pragma once

#include <string>
#include <vector>

#include "ctl/record_file.hpp"

namespace vozodor::ctl {

// Runs one command line (the arguments after the program's name) and gives its status.
int run(const std::vector<std::string>& args, Platform& platform);

}  // namespace vozodor::ctl
