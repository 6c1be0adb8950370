// The test opens of the path editors. They deny other programs nothing.
#include "io/path_probe_posix.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "io/descriptors_posix.hpp"

namespace vozodor::io {

bool PosixPathProbe::can_open_for_reading(const std::string& path) {
  // O_NONBLOCK: a FIFO without a writer opens at once instead of holding the editor up.
  const Descriptor opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  return opened.get() >= 0;
}

bool PosixPathProbe::create_empty(const std::string& path) {
  // O_EXCL: a file that exists but could not be read is never emptied.
  const Descriptor made(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  return made.get() >= 0;
}

bool PosixPathProbe::exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace vozodor::io
