// The colour editor: one slot from the colour page, or all eleven in the first-run walk.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "record/config_record.hpp"

namespace vozodor::colour {

// Page entry: `colour_slot` holds the chosen slot minus one. Asks that slot until a colour
// from 1 to 31 is typed and stores its sequence; `colour_slot` is left at the slot.
void edit_colour_slot(console::Console& console, record::ConfigRecord& record,
                      std::int16_t& colour_slot);

// Walk entry: writes the introduction, asks slots 1 to 11 in order, writes the closing message.
void run_colour_walk(console::Console& console, record::ConfigRecord& record,
                     std::int16_t& colour_slot);

}  // namespace vozodor::colour
