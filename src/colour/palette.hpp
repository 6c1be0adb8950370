// The thirty selectable colour sequences and the chart of their samples.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.hpp"

namespace vozodor::colour {

inline constexpr int kPaletteSize = 30;
inline constexpr std::int16_t kNoColour = 31;  // the one number without a sequence

extern const std::array<std::string_view, kPaletteSize> colour_palette;

// Gives the sequence of colour 1 to 30, and the empty text for 31.
std::string_view palette_lookup(std::int16_t number);

// Writes the chart of the numbered samples, each in its own colour, ending in normal
// attributes at column 1. Reads nothing and clears nothing.
void print_sample_chart(console::Console& console);

}  // namespace vozodor::colour
