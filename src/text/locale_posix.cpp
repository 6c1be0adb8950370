// The locale, asked for the charset of the excluded names.
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "text/locale.hpp"

namespace vozodor::text {

bool locale_is_utf8() {
  // Only the character type: numbers are read and shown by the program's own rules.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return false;
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace vozodor::text
