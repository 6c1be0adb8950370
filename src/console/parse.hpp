// The number readers of the editors: they always give a value and never report an error.
#pragma once

#include <cstdint>
#include <string_view>

namespace vozodor::console {

// Gives the decimal integer at the start of the text, wrapped to 16 bits; 0 when there is none.
std::int16_t parse_int(std::string_view text);

// Gives the decimal real at the start of the text ("d" and "D" also mark the exponent);
// 0.0 when there is none, and +0.0 for a mantissa without a non-zero digit.
double parse_real(std::string_view text);

}  // namespace vozodor::console
