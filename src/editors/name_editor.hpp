// The editor of the excluded names on the exclusion page.
#pragma once

#include "console/console.hpp"
#include "record/config_record.hpp"
#include "text/charset.hpp"

namespace vozodor::editors {

// Asks below the current screen until a name of at most 30 characters is typed, then stores
// it in entry 1 to 5; an empty line clears the entry. With a code page, the typed line is read
// as UTF-8 and stored as the code page's bytes, one a character: a line that is not UTF-8 or
// holds a character the code page lacks is refused, and the limit counts the stored bytes.
void edit_excluded_name(console::Console& console, record::ConfigRecord& record, int entry,
                        text::Charset charset = text::Charset::kRaw);

}  // namespace vozodor::editors
