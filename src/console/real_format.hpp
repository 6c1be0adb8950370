// The one display rule for reals on page 1.
#pragma once

#include <string>

namespace vozodor::console {

// Gives the value with exactly one decimal, rounded half to even on its exact digits;
// "0.0" without sign when it rounds to zero; "inf" and "nan" with "-" when the sign bit is set.
std::string format_real(float value);

}  // namespace vozodor::console
