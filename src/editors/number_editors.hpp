// The integer editor (key A, the list size) and the six scoring-weight editors (keys B to G).
#pragma once

#include "console/console.hpp"
#include "record/config_record.hpp"
#include "settings/settings.hpp"

namespace vozodor::editors {

// Asks until an integer in the setting's range is typed, then stores it in its field.
void edit_integer(console::Console& console, record::ConfigRecord& record,
                  const settings::GeneralSetting& setting);

// Asks the weight until its range test passes, then stores the single-precision value in its
// field.
void edit_weight(console::Console& console, record::ConfigRecord& record,
                 const settings::GeneralSetting& setting);

}  // namespace vozodor::editors
