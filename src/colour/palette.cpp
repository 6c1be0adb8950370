// The palette table.
#include "colour/palette.hpp"

#include <cassert>

#include "settings/settings.hpp"

namespace vozodor::colour {

// Translates between colour numbers and escape sequences, in both directions, through one constant
// table. A colour's number is its position plus one, so reordering entries changes what a number
// means. The number after the last entry stands for no colour and has no row here; both functions
// handle it apart as the empty text.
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
  // Catches 31, which is accepted but has no entry, and keeps the index in bounds where asserts
  // are compiled out. Number 30 reads index 29.
  if (number < settings::kFirstColour || number >= settings::kLastColour) {
    return {};
  }
  return colour_palette[static_cast<std::size_t>(number - 1)].sequence;
}

std::int16_t palette_number(std::string_view sequence) {
  // No entry is empty, so the search below would give 0 here.
  if (sequence.empty()) {
    return settings::kLastColour;
  }
  for (std::size_t i = 0; i < colour_palette.size(); ++i) {
    // The match is byte for byte: "\x1b[1;34m" is found at index 8 and gives 9, while "\x1b[34m"
    // gives 0.
    if (colour_palette[i].sequence == sequence) {
      return static_cast<std::int16_t>(i + 1);
    }
  }
  return 0;
}

}  // namespace vozodor::colour
