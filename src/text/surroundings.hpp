// What a front end takes from its surroundings besides the command line: the variables it reads
// and the locale's answers. Each program's main gathers the real ones and hands them to its run;
// tests hand in their own.
#pragma once

#include <optional>
#include <string>

namespace vozodor::text {

struct Surroundings {
  std::optional<std::string> charset_variable =
      std::nullopt;  // the charset variable's value, when set
  // Tells whether the locale's character set is UTF-8; asked only when a code page is named.
  // Without it the locale counts as another, so the names pass as their bytes.
  bool (*locale_is_utf8)() = nullptr;
  // Why it is not, and what makes it so, for the message; without them a plain wording.
  std::string (*why_not_utf8)() = nullptr;
  std::string (*how_to_get_utf8)() = nullptr;
  // The colour variables, when set: NO_COLOR (any value but the empty one asks for no colour)
  // and TERM ("dumb" is a terminal without colour).
  std::optional<std::string> no_color = std::nullopt;
  std::optional<std::string> term = std::nullopt;
  // The first argument as typed where the command line made a dash option of it ("/x" for "-x"
  // on Windows), for the messages that quote it.
  std::optional<std::string> switch_as_typed = std::nullopt;

  bool utf8() const { return locale_is_utf8 != nullptr && locale_is_utf8(); }
  std::string why_not() const {
    return why_not_utf8 != nullptr ? why_not_utf8() : "the locale is not UTF-8";
  }
  std::string how_to() const {
    return how_to_get_utf8 != nullptr ? how_to_get_utf8() : "choose a UTF-8 locale";
  }
};

// The surroundings of this process: its variables and its locale.
Surroundings process_surroundings();

}  // namespace vozodor::text
