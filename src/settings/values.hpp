// How values are read from a typed line and how reals are shown: the number readers always give
// a value and never report an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vozodor::settings {

// Gives the decimal integer at the start of the text, wrapped to 16 bits; 0 when there is none.
std::int16_t parse_int(std::string_view text);

// The decimal real at the start of a text, as the editors read it: blanks, a sign, digits with at
// most one point, and an exponent after "e", "E", "d" or "D" when digits follow it.
struct RealScan {
  std::size_t begin = 0;      // where the number begins, after the blanks
  std::size_t end = 0;        // just past its last byte
  std::string number;         // rebuilt as strtod reads it in the "C" locale
  bool any_digit = false;     // a mantissa digit was read
  bool any_non_zero = false;  // one of them was not 0
};
RealScan scan_real(std::string_view text);

// Gives the decimal real at the start of the text ("d" and "D" also mark the exponent);
// 0.0 when there is none, and +0.0 for a mantissa without a non-zero digit.
double parse_real(std::string_view text);

// Gives the value with exactly one decimal, rounded half to even on its exact digits;
// "0.0" without sign when it rounds to zero; "inf" and "nan" with "-" when the sign bit is set.
std::string format_real(float value);

}  // namespace vozodor::settings
