// Fixed-point display of a stored single-precision real.
#include "console/real_format.hpp"

#include <cmath>
#include <cstdio>

namespace vozodor::console {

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
  std::string shown(digits, static_cast<std::size_t>(length));
  if (shown == "-0.0") {
    shown.erase(0, 1);
  }
  return shown;
}

}  // namespace vozodor::console
