// The companion's command line (its options, the help, the completion's listings and the run
// of a command), on a platform: the real one from main, a scripted one in
// tests and the fuzzer.
#pragma once

#include <string>
#include <vector>

#include "ctl/record_file.hpp"
#include "text/surroundings.hpp"

namespace vozodor::ctl {

// Runs one command line (the arguments after the program's name) in the surroundings given (the
// process's from main) and gives its status.
int run(const std::vector<std::string>& args, Platform& platform,
        const text::Surroundings& surroundings);

}  // namespace vozodor::ctl
