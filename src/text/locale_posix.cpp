// The locale, asked for the charset of the excluded names.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "text/locale.hpp"

namespace vozodor::text {

namespace {

// The locale the environment names for the character type, as setlocale reads it.
std::string named_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return "";
}

}  // namespace

std::string why_not_utf8() {
  const std::string name = named_locale();
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return "the locale " + name + " is not installed";
  }
  const char* codeset = nl_langinfo(CODESET);
  const std::string set = codeset != nullptr ? codeset : "unknown";
  return (name.empty() ? std::string("no locale is set") : "the locale " + name + " is not UTF-8") +
         " (its character set is " + set + ")";
}

std::string how_to_get_utf8() { return "set LC_ALL=C.UTF-8 (or install a UTF-8 locale)"; }

bool locale_is_utf8() {
  // Only the character type: numbers are read and shown by the program's own rules.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return false;
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool terminal_shows_bytes_in_code_page() { return false; }

}  // namespace vozodor::text
