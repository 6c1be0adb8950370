// The colour editor: one slot from the colour page, or all eleven in the first-run walk.
#pragma once

#include "console/console.hpp"
#include "record/config_record.hpp"

namespace vozodor::colour {

// Asks slot 1 to 11 until a colour number from 1 to 31 is typed, and stores its sequence.
void edit_colour_slot(console::Console& console, record::ConfigRecord& record, int slot);

// Walk entry: writes the introduction, asks slots 1 to 11 in order, writes the closing message.
void run_colour_walk(console::Console& console, record::ConfigRecord& record);

}  // namespace vozodor::colour
