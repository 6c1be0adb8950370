// What the surroundings say about texts: the character set of the locale; on Windows, where the
// programs read and write UTF-8 in every console code page, UTF-8.
#pragma once

#include <string>

namespace vozodor::text {

// Takes the character type of the locale from the environment (LC_ALL, LC_CTYPE, LANG) and
// tells whether its character set is UTF-8; on Windows it is, always: the command line and the
// console are read and written wide. Called only when a code page is named, so that a run
// without one spends nothing on the locale.
bool locale_is_utf8();

// Why the locale (on Windows, the console) is not UTF-8, as a message goes on: "the locale
// fr_FR.UTF-8 is not installed", "the locale C is not UTF-8 (its character set is
// ANSI_X3.4-1968)"; and what makes it so: "set LC_ALL=C.UTF-8 (or install the locale)".
std::string why_not_utf8();
std::string how_to_get_utf8();

// Tells whether a terminal here shows a byte 0x80 to 0x9F that is no part of a UTF-8 character
// as a character of its code page, as the Windows console does (its code pages have no C1
// controls, and its writer keeps any that one gives in caret notation), rather than obey it as
// a C1 control, as a Linux terminal may.
bool terminal_shows_bytes_in_code_page();

}  // namespace vozodor::text
