// The editor of the excluded names on the exclusion page.
#pragma once

#include "console/console.hpp"
#include "record/config_record.hpp"

namespace vozodor::editors {

// Asks below the current screen until a name of at most 30 characters is typed, then stores
// it in entry 1 to 5; an empty line clears the entry.
void edit_excluded_name(console::Console& console, record::ConfigRecord& record, int entry);

}  // namespace vozodor::editors
