// The thirty selectable colour sequences and their names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vozodor::colour {

inline constexpr int kPaletteSize = 30;

struct PaletteEntry {
  std::string_view sequence;  // the select-graphic-rendition sequence the editor stores
  std::string_view name;      // what scripts call it
};

// Colours 1 to 30 in number order.
extern const std::array<PaletteEntry, kPaletteSize> colour_palette;

// What colour 31, the empty text, is called.
inline constexpr std::string_view kNoColourName = "none";

// Gives the sequence of colour 1 to 30, and the empty text for 31.
std::string_view palette_lookup(std::int16_t number);

// Gives the number (1 to 31) of a stored sequence that is a palette entry or empty.
std::int16_t palette_number(std::string_view sequence);  // 0 when it is neither

}  // namespace vozodor::colour
