// The command line on Windows, where the program, not the shell, makes its arguments: read from
// the wide command line, whatever the console's code page, and made what the front ends take on
// every system.
//
// - Words are split by the rules of the Microsoft C runtime: blanks part them, double quotes
//   hold blanks, `\"` is a quote, `""` inside quotes is a quote. Each goes on as UTF-8.
// - The first argument as a switch: `/?` is `--help`, `/x` is `-x` and `/word` is `--word`, so
//   that the front ends answer or refuse them as they do the dash forms; a name with a folder in
//   it (`/bbs/zuno.cfg`) is a path. A file named so is given behind `--`, or as `.\h`.
// - Wildcards, `*` and `?`, as cmd leaves them to the program: a word that holds them, in
//   double quotes or not, is the names that match, in every folder of the path (`b1\*.cfg`,
//   `"C:\My BBS\*\zuno.cfg"`), sorted, with hidden files; a word that matches nothing goes on
//   as typed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vozodor::io {

// The arguments after the program's name; `argc` and `argv`, made by the C runtime in the ANSI
// code page, are not read.
std::vector<std::string> arguments(int argc, char** argv);

// The first argument as it was typed where `arguments` made it a dash option ("/x" for "-x"),
// so that a message quotes what the user wrote; nothing otherwise.
std::optional<std::string> switch_as_typed();

}  // namespace vozodor::io
