// The environment and the console, asked for the charset of the excluded names: on Windows the
// console's code page takes the place of the locale.
#include <windows.h>

#include <cstdlib>

#include "text/charset.hpp"
#include "text/locale.hpp"

namespace vozodor::text {

std::optional<std::string> charset_variable() {
  const char* value = std::getenv(kCharsetVariable);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool locale_is_utf8() {
  const UINT console = GetConsoleOutputCP();
  return (console != 0 ? console : GetACP()) == CP_UTF8;
}

}  // namespace vozodor::text
