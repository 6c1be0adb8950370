// Descriptors 0, 1 and 2: opened on the null device when closed, read and written whole.
#include "io/streams_posix.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "io/descriptors_posix.hpp"

namespace vozodor::io {

std::optional<ClosedStreams> open_missing_standard_streams() {
  ClosedStreams closed;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    (fd == STDIN_FILENO    ? closed.input
     : fd == STDOUT_FILENO ? closed.output
                           : closed.errors) = true;
    // The lowest free descriptor is this one, since those below it are open.
    Descriptor opened(::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
    if (opened.get() != fd) {
      return std::nullopt;
    }
    opened.release();  // it is the standard stream from now on
  }
  return closed;
}

std::optional<std::size_t> PosixStreams::read_input(std::span<std::uint8_t> bytes) {
  const std::optional<std::size_t> done = read_until_full(STDIN_FILENO, bytes);
  if (!done) {
    fail(errno);
  }
  return done;
}

bool PosixStreams::write_output(std::string_view bytes) {
  // Output meant for a stream that was closed never arrives, though the null device took it.
  if (closed_.output && !bytes.empty()) {
    return fail(EBADF);
  }
  return write_whole(STDOUT_FILENO, bytes) || fail(errno);
}

void PosixStreams::write_errors(std::string_view bytes) {
  const int saved = errno;
  write_whole(STDERR_FILENO, bytes);
  errno = saved;
}

bool PosixStreams::output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixStreams::errors_are_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vozodor::io
