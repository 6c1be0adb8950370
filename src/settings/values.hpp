// How values are read from a typed line and how reals are shown: the number readers always give
// a value and never report an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vozodor::settings {

// Gives the decimal integer at the start of the text, wrapped to 16 bits; 0 when there is none.
std::int16_t parse_int(std::string_view text);

// Gives the decimal real at the start of the text ("d" and "D" also mark the exponent);
// 0.0 when there is none, and +0.0 for a mantissa without a non-zero digit.
double parse_real(std::string_view text);

// Gives the value with exactly one decimal, rounded half to even on its exact digits;
// "0.0" without sign when it rounds to zero; "inf" and "nan" with "-" when the sign bit is set.
std::string format_real(float value);

}  // namespace vozodor::settings
