// The palette table and the sample chart texts.
#include "colour/palette.hpp"

#include <cassert>

#include "settings/settings.hpp"

namespace vozodor::colour {

const std::array<PaletteEntry, kPaletteSize> colour_palette{{
    {"\x1b[0;34m", "blue"},
    {"\x1b[0;32m", "green"},
    {"\x1b[0;36m", "cyan"},
    {"\x1b[0;31m", "red"},
    {"\x1b[0;35m", "magenta"},
    {"\x1b[0;33m", "yellow"},
    {"\x1b[0;37m", "white"},
    {"\x1b[1;30m", "bold-black"},
    {"\x1b[1;34m", "bold-blue"},
    {"\x1b[1;32m", "bold-green"},
    {"\x1b[1;36m", "bold-cyan"},
    {"\x1b[1;31m", "bold-red"},
    {"\x1b[1;35m", "bold-magenta"},
    {"\x1b[1;33m", "bold-yellow"},
    {"\x1b[1;37m", "bold-white"},
    {"\x1b[0;5;34m", "blink-blue"},
    {"\x1b[0;5;32m", "blink-green"},
    {"\x1b[0;5;36m", "blink-cyan"},
    {"\x1b[0;5;31m", "blink-red"},
    {"\x1b[0;5;35m", "blink-magenta"},
    {"\x1b[0;5;33m", "blink-yellow"},
    {"\x1b[0;5;37m", "blink-white"},
    {"\x1b[1;5;30m", "bold-blink-black"},
    {"\x1b[1;5;34m", "bold-blink-blue"},
    {"\x1b[1;5;32m", "bold-blink-green"},
    {"\x1b[1;5;36m", "bold-blink-cyan"},
    {"\x1b[1;5;31m", "bold-blink-red"},
    {"\x1b[1;5;35m", "bold-blink-magenta"},
    {"\x1b[1;5;33m", "bold-blink-yellow"},
    {"\x1b[1;5;37m", "bold-blink-white"},
}};

std::string_view palette_lookup(std::int16_t number) {
  assert(settings::colour_accepted(number));
  if (number < settings::kFirstColour || number >= settings::kLastColour) {
    return {};
  }
  return colour_palette[static_cast<std::size_t>(number - 1)].sequence;
}

std::int16_t palette_number(std::string_view sequence) {
  if (sequence.empty()) {
    return settings::kLastColour;
  }
  for (std::size_t i = 0; i < colour_palette.size(); ++i) {
    if (colour_palette[i].sequence == sequence) {
      return static_cast<std::int16_t>(i + 1);
    }
  }
  return 0;
}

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
  console.write(
      "    \x1b[33m21. Sample    \x1b[37m22. Sample    \x1b[1;30m23. Sample    \x1b[34m24. "
      "Sample    \x1b[32m25. Sample\n");
  console.write(
      "    \x1b[36m26. Sample    \x1b[31m27. Sample    \x1b[35m28. Sample    \x1b[33m29. "
      "Sample    \x1b[37m30. Sample\n");
  console.write("\x1b[0m\x1b[255D\n\n");
}

}  // namespace vozodor::colour
