// The console, asked for the charset of the excluded names: on Windows the
// console's code page takes the place of the locale.
#include <windows.h>

#include "text/locale.hpp"

namespace vozodor::text {

std::string why_not_utf8() {
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? "the console's code page is " + std::to_string(console) + ", not UTF-8"
                      : "the system's code page is " + std::to_string(GetACP()) + ", not UTF-8";
}

std::string how_to_get_utf8() { return "run chcp 65001 first"; }

bool locale_is_utf8() {
  const UINT console = GetConsoleOutputCP();
  return (console != 0 ? console : GetACP()) == CP_UTF8;
}

}  // namespace vozodor::text
