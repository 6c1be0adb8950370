// The real terminal, file system and path probe of the system the program is built for: the one
// place that chooses between the POSIX and the Windows implementations.
#pragma once

#if defined(_WIN32)
#include "app/file_system_windows.hpp"
#include "console/terminal_windows.hpp"
#include "editors/path_probe_windows.hpp"
#else
#include "app/file_system_posix.hpp"
#include "console/terminal_posix.hpp"
#include "editors/path_probe_posix.hpp"
#endif

namespace vozodor::native {

#if defined(_WIN32)
using Terminal = console::WindowsTerminal;
using FileSystem = app::WindowsFileSystem;
using PathProbe = editors::WindowsPathProbe;
#else
using Terminal = console::PosixTerminal;
using FileSystem = app::PosixFileSystem;
using PathProbe = editors::PosixPathProbe;
#endif

using console::open_missing_standard_streams;

}  // namespace vozodor::native
