// What the surroundings say about texts: the character set of the locale, or on Windows of the
// console.
#pragma once

namespace vozodor::text {

// Takes the character type of the locale from the environment (LC_ALL, LC_CTYPE, LANG) and
// tells whether its character set is UTF-8; on Windows, whether the console's output code page
// (or, without a console, the system's ANSI code page) is UTF-8. Called only when a code page is
// named, so that a run without one spends nothing on the locale.
bool locale_is_utf8();

}  // namespace vozodor::text
