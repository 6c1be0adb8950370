// The console, asked for the charset of the excluded names: on Windows the
// console's code page takes the place of the locale.
#include <windows.h>

#include "text/locale.hpp"

namespace vozodor::text {

bool locale_is_utf8() {
  const UINT console = GetConsoleOutputCP();
  return (console != 0 ? console : GetACP()) == CP_UTF8;
}

}  // namespace vozodor::text
