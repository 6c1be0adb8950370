// Choosing row colours by number against the sample chart.
#include "colour/colour_editor.hpp"

#include <array>
#include <cassert>

#include "colour/palette.hpp"
#include "console/parse.hpp"

namespace vozodor::colour {

namespace {

constexpr std::array<const char*, record::kRowColourSlots> kSlotPrompts{{
    "\nChoose the color for Fup-row [1-31] :",
    "\nChoose the color for Fdown-row [1-31] :",
    "\nChoose the color for Bup-row [1-31] :",
    "\nChoose the color for Bdown-row [1-31] :",
    "\nChoose the color for Calls-row [1-31] :",
    "\nChoose the color for Msgs-row [1-31] :",
    "\nChoose the color for Name-row [1-31] :",
    "\nChoose the color for Rank-row [1-31] :",
    "\nChoose the color for separator lines [1-31] :",
    "\nChoose the color for Points-row [1-31] :",
    "\nChoose the color which will remain after bulletin has been viewed:\n",
}};

}  // namespace

void edit_colour_slot(console::Console& console, record::ConfigRecord& record,
                      std::int16_t& colour_slot) {
  for (;;) {
    console.clear_screen();
    print_sample_chart(console);
    ++colour_slot;
    assert(colour_slot >= 1 && colour_slot <= record::kRowColourSlots);
    console.write(kSlotPrompts[static_cast<std::size_t>(colour_slot - 1)]);
    const std::int16_t number = console::parse_int(console.read_line());
    if (number >= 1 && number <= kNoColour) {
      record.set_text(record::row_colour(colour_slot), palette_lookup(number));
      return;
    }
    console.print("\nInvalid color!\n");
    --colour_slot;
  }
}

void run_colour_walk(console::Console& console, record::ConfigRecord& record,
                     std::int16_t& colour_slot) {
  console.print(
      "\nNow we begin the last part of the configuration. Please make\nsure that your "
      "ANSI-driver has been loaded or you won't see any colors, only\nANSI-code "
      "sequences.\n\n\n");
  while (colour_slot < record::kRowColourSlots) {
    edit_colour_slot(console, record, colour_slot);
  }
  console.print("\nColorconfiguration has been completed!\n");
}

}  // namespace vozodor::colour
