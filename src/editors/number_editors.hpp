// The list-size editor (key A) and the six scoring-weight editors (keys B to G).
#pragma once

#include "console/console.hpp"
#include "record/config_record.hpp"

namespace vozodor::editors {

// Asks until a list size from 1 to 99 is typed, then stores it in `users_listed`.
void edit_users_listed(console::Console& console, record::ConfigRecord& record);

// Asks the weight of key B to G until its range test passes, then stores the
// single-precision value in that weight's field.
void edit_weight(console::Console& console, record::ConfigRecord& record, char key);

// The range test of a weight editor: `d` as parsed, in the field of key B to G.
bool weight_accepted(char key, double d);

}  // namespace vozodor::editors
