// Choosing row colours by number against the sample chart.
#include "colour/colour_editor.hpp"

#include "colour/palette.hpp"
#include "settings/settings.hpp"
#include "settings/values.hpp"

namespace vozodor::colour {

// Lets the operator pick row colours by number and puts the chosen sequences into the
// configuration record. The walk hands each slot in turn to the single-slot editor, which clears
// the screen, draws the chart and asks until a number is accepted. The palette table turns that
// number into its sequence, so the chart's numbering and the table's order must change together.
void print_sample_chart(console::Console& console) {
  // Only what changes from one sample to the next is sent; the first sample of each group
  // starts from normal attributes, so every sample shows exactly its own entry.
  console.write(
      "\n    \x1b[?7h\x1b[255D\x1b[5C\x1b[0;34m1. Sample\x1b[5C\x1b[32m2. Sample\x1b[5C\x1b[36m3. "
      "Sample\x1b[5C\x1b[31m4. Sample\x1b[5C\x1b[35m5. Sample\n");
  console.write(
      "\x1b[5C\x1b[33m6. Sample\x1b[5C\x1b[37m7. Sample\x1b[5C\x1b[1;30m8. Sample     "
      "\x1b[34m9. Sample    \x1b[32m10. Sample\n");
  console.write(
      "    \x1b[36m11. Sample    \x1b[31m12. Sample    \x1b[35m13. Sample    \x1b[33m14. Sample  "
      "  \x1b[37m15. Sample\n");
  console.write(
      "    \x1b[0;5;34m16. Sample    \x1b[32m17. Sample    \x1b[36m18. Sample    \x1b[31m19. "
      "Sample    \x1b[35m20. Sample\n");
  // Sample 23 sends only 1;30 and keeps the blink set at sample 16, which together match palette
  // entry 23, 1;5;30.
  console.write(
      "    \x1b[33m21. Sample    \x1b[37m22. Sample    \x1b[1;30m23. Sample    \x1b[34m24. "
      "Sample    \x1b[32m25. Sample\n");
  console.write(
      "    \x1b[36m26. Sample    \x1b[31m27. Sample    \x1b[35m28. Sample    \x1b[33m29. "
      "Sample    \x1b[37m30. Sample\n");
  // Without this reset the bold and blink of sample 30 would carry over into the prompt.
  console.write("\x1b[0m\x1b[255D\n\n");
}

void edit_colour_slot(console::Console& console, record::ConfigRecord& record, int slot) {
  // Slots count from 1 and rows from 0, so slot 1 reads row 0; the caller must keep the slot in
  // range.
  const settings::ColourRow& row = settings::kColourRows[static_cast<std::size_t>(slot - 1)];
  for (;;) {
    console.clear_screen();
    print_sample_chart(console);
    console.write(row.prompt);
    const std::int16_t number = settings::parse_int(console.read_line());
    // Must come before the lookup, which asserts the same condition.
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
  // Each slot is stored as it is answered: if input ends at slot 4, slots 1 to 3 are already set.
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    edit_colour_slot(console, record, slot);
  }
  console.print("\nColorconfiguration has been completed!\n");
}

}  // namespace vozodor::colour
