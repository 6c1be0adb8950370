// The platform layer of the system the program is built for: the one place that chooses between
// the POSIX and the Windows command line, files, path probe and streams.
#pragma once

#if defined(_WIN32)
#include "io/arguments_windows.hpp"
#include "io/files_windows.hpp"
#include "io/path_probe_windows.hpp"
#include "io/streams_windows.hpp"
#else
#include "io/arguments_posix.hpp"
#include "io/files_posix.hpp"
#include "io/path_probe_posix.hpp"
#include "io/streams_posix.hpp"
#endif

namespace vozodor::io::native {

#if defined(_WIN32)
using FileSystem = WindowsFileSystem;
using PathProbe = WindowsPathProbe;
using Streams = WindowsStreams;
#else
using FileSystem = PosixFileSystem;
using PathProbe = PosixPathProbe;
using Streams = PosixStreams;
#endif

}  // namespace vozodor::io::native
