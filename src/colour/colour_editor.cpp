// Choosing row colours by number against the sample chart.
#include "colour/colour_editor.hpp"

#include "colour/palette.hpp"
#include "settings/settings.hpp"
#include "settings/values.hpp"

namespace vozodor::colour {

void edit_colour_slot(console::Console& console, record::ConfigRecord& record, int slot) {
  const settings::ColourRow& row = settings::kColourRows[static_cast<std::size_t>(slot - 1)];
  for (;;) {
    console.clear_screen();
    print_sample_chart(console);
    console.write(row.prompt);
    const std::int16_t number = settings::parse_int(console.read_line());
    if (settings::colour_accepted(number)) {
      record.set_text(record::row_colour(slot), palette_lookup(number));
      return;
    }
    console.print("\nInvalid color!\n");
  }
}

void run_colour_walk(console::Console& console, record::ConfigRecord& record) {
  console.print(
      "\nNow we begin the last part of the configuration. Please make\nsure that your "
      "ANSI-driver has been loaded or you won't see any colors, only\nANSI-code "
      "sequences.\n\n\n");
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    edit_colour_slot(console, record, slot);
  }
  console.print("\nColorconfiguration has been completed!\n");
}

}  // namespace vozodor::colour
