// The surroundings of this process, read once at the start of a run: the one place where the
// variables that the programs heed are read (the locale's own are read where it is asked).
#include "text/surroundings.hpp"

#include <cstdlib>

#include "text/charset.hpp"
#include "text/locale.hpp"

namespace vozodor::text {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

Surroundings process_surroundings() {
  Surroundings s;
  s.charset_variable = variable(kCharsetVariable);
  s.locale_is_utf8 = &locale_is_utf8;
  s.why_not_utf8 = &why_not_utf8;
  s.how_to_get_utf8 = &how_to_get_utf8;
  s.no_color = variable("NO_COLOR");
  s.term = variable("TERM");
  return s;
}

}  // namespace vozodor::text
