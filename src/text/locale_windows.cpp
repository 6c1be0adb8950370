// The charset of the programs' own texts on Windows: UTF-8, whatever the console's code page.
// The command line is read wide and the console read and written wide, all as UTF-8 inside, so
// that names are typed and shown as on a UTF-8 terminal in every code page.
#include "text/locale.hpp"

namespace vozodor::text {

bool locale_is_utf8() { return true; }

}  // namespace vozodor::text
