// parse_int and parse_real against an independent reading of the same text: the accepted
// prefix is found by a separate scan and converted by strtod and by plain modular arithmetic.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "settings/values.hpp"

namespace {

// Gives the index of the first byte past the run, or `from` itself when nothing matches. `strchr`
// also finds the terminator of `set`, so without the test for a zero byte a NUL in the input would
// count as a member.
std::size_t span_of(std::string_view text, std::size_t from, const char* set) {
  std::size_t i = from;
  while (i < text.size() && std::strchr(set, text[i]) != nullptr && text[i] != '\0') {
    ++i;
  }
  return i;
}

constexpr const char* kBlanks = " \t\n\v\f\r";
constexpr const char* kDigits = "0123456789";

std::int16_t reference_int(std::string_view text) {
  std::size_t i = span_of(text, 0, kBlanks);
  long sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    sign = text[i] == '-' ? -1 : 1;
    ++i;
  }
  const std::size_t end = span_of(text, i, kDigits);
  long value = 0;
  for (std::size_t k = i; k < end; ++k) {
    // Reducing at each digit keeps the value below 65536, so a run of digits of whatever length
    // cannot overflow `long`.
    value = (value * 10 + (text[k] - '0')) % 65536;
  }
  // `%` takes the sign of its left operand, hence the added 65536: "-40000" gives -40000, then
  // 25536, while "40000" stays 40000 and wraps to -25536 below.
  value = ((sign * value) % 65536 + 65536) % 65536;
  return static_cast<std::int16_t>(value >= 32768 ? value - 65536 : value);
}

double reference_real(std::string_view text) {
  std::size_t i = span_of(text, 0, kBlanks);
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number.push_back(text[i++]);
  }
  // Digits, then at most one point, then digits.
  const std::size_t whole_end = span_of(text, i, kDigits);
  std::size_t end = whole_end;
  if (end < text.size() && text[end] == '.') {
    end = span_of(text, end + 1, kDigits);
  }
  const std::string_view mantissa = text.substr(i, end - i);
  // No non-zero digit means plain positive zero, whatever the sign or exponent: "-0.0e5" gives
  // 0.0, not the -0.0 that `strtod` would return.
  if (mantissa.find_first_of("123456789") == std::string_view::npos) {
    return 0.0;
  }
  number.append(mantissa);
  // `strtod` knows no D exponent, so the letter is rewritten: "1.5D+3" becomes "1.5e+3". Without
  // digits behind it the exponent is dropped, and "2e+" reads as 2.
  if (end < text.size() && std::strchr("eEdD", text[end]) != nullptr && text[end] != '\0') {
    std::size_t e = end + 1;
    std::string exponent = "e";
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) {
      exponent.push_back(text[e++]);
    }
    const std::size_t digits_end = span_of(text, e, kDigits);
    if (digits_end > e) {
      number += exponent;
      number.append(text.substr(e, digits_end - e));
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (vozodor::settings::parse_int(text) != reference_int(text)) {
    std::abort();
  }
  const double got = vozodor::settings::parse_real(text);
  const double want = reference_real(text);
  // Comparing bytes tells 0.0 from -0.0, which `==` would not.
  if (std::memcmp(&got, &want, sizeof got) != 0 || std::isnan(got)) {
    std::abort();
  }
  return 0;
}
