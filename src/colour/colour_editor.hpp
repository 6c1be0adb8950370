// The colour editor: the sample chart, one slot from the colour page, or all eleven in the
// first-run walk.
#pragma once

#include "console/console.hpp"
#include "record/config_record.hpp"

namespace vozodor::colour {

// Writes the chart of the numbered samples, each in its own colour, ending in normal
// attributes at column 1. Reads nothing and clears nothing.
void print_sample_chart(console::Console& console);

// Asks slot 1 to 11 until a colour number from 1 to 31 is typed, and stores its sequence.
void edit_colour_slot(console::Console& console, record::ConfigRecord& record, int slot);

// Walk entry: writes the introduction, asks slots 1 to 11 in order, writes the closing message.
void run_colour_walk(console::Console& console, record::ConfigRecord& record);

}  // namespace vozodor::colour
