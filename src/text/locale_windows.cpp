// The charset of the programs' own texts on Windows: UTF-8, whatever the console's code page.
// The command line is read wide and the console read and written wide, all as UTF-8 inside, so
// that names are typed and shown as on a UTF-8 terminal in every code page.
#include "text/locale.hpp"

namespace vozodor::text {

bool locale_is_utf8() { return true; }

// Never asked for while the texts are UTF-8 whatever the code page; there for the interface.
std::string why_not_utf8() { return "the console's texts are not UTF-8"; }

std::string how_to_get_utf8() { return "run chcp 65001 first"; }

bool terminal_shows_bytes_in_code_page() { return true; }

}  // namespace vozodor::text
