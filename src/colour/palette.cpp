// The palette table and the sample chart texts.
#include "colour/palette.hpp"

#include <cassert>

namespace vozodor::colour {

const std::array<std::string_view, kPaletteSize> colour_palette{{
    "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",   "\x1b[0;31m",   "\x1b[0;35m",   "\x1b[0;33m",
    "\x1b[0;37m",   "\x1b[1;30m",   "\x1b[1;34m",   "\x1b[1;32m",   "\x1b[1;36m",   "\x1b[1;31m",
    "\x1b[1;35m",   "\x1b[1;33m",   "\x1b[1;37m",   "\x1b[0;5;34m", "\x1b[0;5;32m", "\x1b[0;5;36m",
    "\x1b[0;5;31m", "\x1b[0;5;35m", "\x1b[0;5;33m", "\x1b[0;5;37m", "\x1b[1;5;30m", "\x1b[1;5;34m",
    "\x1b[1;5;32m", "\x1b[1;5;36m", "\x1b[1;5;31m", "\x1b[1;5;35m", "\x1b[1;5;33m", "\x1b[1;5;37m",
}};

std::string_view palette_lookup(std::int16_t number) {
  assert(number >= 1 && number <= kNoColour);
  if (number < 1 || number >= kNoColour) {
    return {};
  }
  return colour_palette[static_cast<std::size_t>(number - 1)];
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
