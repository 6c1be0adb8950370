// Reading integers and reals from the start of a typed line, and the fixed-point display of a
// stored real.
#include "settings/values.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vozodor::settings {

namespace {

// The exact decimal expansion of a finite float to one decimal, an exact half rounded to even,
// as the C library's "%.1f" prints its double. The float is a whole number of 2^exponent: below
// 1 its tenths are exact in 64 bits; from 1 up it is a whole number, whose decimal digits are
// made by doubling the mantissa's, as wide as a float's whole part (39 digits) on every machine.
std::string one_decimal(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int exponent = biased - 150;
  if (biased == 0) {
    exponent = -149;  // subnormal
  } else {
    mantissa |= 0x800000;
  }
  char digits[48];
  char* const end = digits + sizeof digits;
  char* at = end;
  if (exponent >= 0) {
    // The whole number's digits, the lowest first, doubled `exponent` times.
    unsigned char decimal[40] = {};
    std::size_t used = 0;
    for (std::uint32_t m = mantissa; m != 0; m /= 10) {
      decimal[used++] = static_cast<unsigned char>(m % 10);
    }
    for (int i = 0; i < exponent; ++i) {
      unsigned carry = 0;
      for (std::size_t d = 0; d < used; ++d) {
        const unsigned twice = decimal[d] * 2u + carry;
        decimal[d] = static_cast<unsigned char>(twice % 10);
        carry = twice / 10;
      }
      if (carry != 0) {
        decimal[used++] = static_cast<unsigned char>(carry);
      }
    }
    *--at = '0';
    *--at = '.';
    for (std::size_t d = 0; d < used; ++d) {
      *--at = static_cast<char>('0' + decimal[d]);
    }
  } else {
    // The value in tenths, rounded; below 2^-63 it is 0.0.
    std::uint64_t tenths = 0;
    if (exponent > -64) {
      const int shift = -exponent;
      const std::uint64_t scaled = static_cast<std::uint64_t>(mantissa) * 10;
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      tenths = scaled >> shift;
      if (rest > half || (rest == half && (tenths & 1) != 0)) {
        ++tenths;
      }
    }
    std::uint64_t whole = tenths / 10;
    *--at = static_cast<char>('0' + static_cast<int>(tenths % 10));
    *--at = '.';
    do {
      *--at = static_cast<char>('0' + static_cast<int>(whole % 10));
      whole /= 10;
    } while (whole != 0);
  }
  if (negative) {
    *--at = '-';
  }
  return std::string(at, end);
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) {
    ++i;
  }
  return i;
}

}  // namespace

std::int16_t parse_int(std::string_view text) {
  std::size_t i = skip_blanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Only the value modulo 65536 counts, read as a signed 16-bit number.
  std::uint16_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
  }
  if (negative) {
    value = static_cast<std::uint16_t>(0u - value);
  }
  return static_cast<std::int16_t>(value);
}

RealScan scan_real(std::string_view text) {
  RealScan scan;
  std::size_t i = skip_blanks(text);
  scan.begin = i;
  // The number is rebuilt in the form strtod reads in every locale's "C" default:
  // sign, digits, one point, "e" and the exponent.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    scan.number.push_back(text[i]);
    ++i;
  }
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      scan.any_digit = true;
      scan.any_non_zero = scan.any_non_zero || c != '0';
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
    scan.number.push_back(c);
  }
  scan.end = i;
  if (scan.any_digit && i < text.size() &&
      (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent.push_back(text[j]);
      ++j;
    }
    const std::size_t digits_start = j;
    while (j < text.size() && is_digit(text[j])) {
      exponent.push_back(text[j]);
      ++j;
    }
    // An exponent marker without digits is not part of the number.
    if (j > digits_start) {
      scan.number += exponent;
      scan.end = j;
    }
  }
  return scan;
}

double parse_real(std::string_view text) {
  const RealScan scan = scan_real(text);
  if (!scan.any_digit || !scan.any_non_zero) {
    return 0.0;
  }
  return std::strtod(scan.number.c_str(), nullptr);
}

std::string format_real(float value) {
  const double widened = static_cast<double>(value);
  if (std::isinf(widened)) {
    return std::signbit(widened) ? "-inf" : "inf";
  }
  if (std::isnan(widened)) {
    return std::signbit(widened) ? "-nan" : "nan";
  }
  std::string formatted = one_decimal(value);
  if (formatted == "-0.0") {
    formatted.erase(0, 1);
  }
  return formatted;
}

}  // namespace vozodor::settings
