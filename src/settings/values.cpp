// Reading integers and reals from the start of a typed line, and the fixed-point display of a
// stored real.
#include "settings/values.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vozodor::settings {

namespace {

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
  // The C library prints the exact decimal expansion and rounds an exact half to even.
  char digits[64];
  const int length = std::snprintf(digits, sizeof digits, "%.1f", widened);
  std::string formatted(digits, static_cast<std::size_t>(length));
  if (formatted == "-0.0") {
    formatted.erase(0, 1);
  }
  return formatted;
}

}  // namespace vozodor::settings
