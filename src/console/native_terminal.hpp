// The real terminal of the system the program is built for: the one place that chooses between
// the POSIX terminal and the Windows console.
#pragma once

#if defined(_WIN32)
#include "console/terminal_windows.hpp"
#else
#include "console/terminal_posix.hpp"
#endif

namespace vozodor::console {

#if defined(_WIN32)
using NativeTerminal = WindowsTerminal;
#else
using NativeTerminal = PosixTerminal;
#endif

}  // namespace vozodor::console
