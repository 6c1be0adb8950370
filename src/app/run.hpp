// The program run: argument, open or create, load or recover, the pages, and the ending.
#pragma once

#include <string>
#include <vector>

#include "console/console.hpp"
#include "io/files.hpp"
#include "io/path_probe.hpp"
#include "text/surroundings.hpp"

namespace vozodor::app {

inline constexpr int kStatusSaved = 0;
inline constexpr int kStatusAnswered = 0;    // the usage or the version was asked for
inline constexpr int kStatusNoArgument = 1;  // no file named, an unknown option or charset
inline constexpr int kStatusAborted = 3;
inline constexpr int kStatusFileError = 99;

// What the editor takes from its surroundings besides the command line.
using Surroundings = text::Surroundings;

// Runs the editor on the command line's arguments (without the program name) and gives the
// exit status. Every message goes to the console; nothing is written to the file but the save.
int run(const std::vector<std::string>& args, console::Console& console, io::FileSystem& files,
        io::PathProbe& probe, const Surroundings& surroundings = {});

}  // namespace vozodor::app
