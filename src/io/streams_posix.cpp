// Descriptors 0, 1 and 2: opened on the null device when closed, read and written whole.
#include "io/streams_posix.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vozodor::io {

namespace {

// Writes every byte, waiting where the descriptor is non-blocking; false with errno set.
bool write_whole(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd ready {
        fd, POLLOUT, 0
      };
      ::poll(&ready, 1, -1);
    } else if (put < 0 && errno != EINTR) {
      return false;
    } else if (put == 0) {
      errno = EIO;
      return false;
    }
  }
  return true;
}

}  // namespace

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
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) {
        ::close(opened);
      }
      return std::nullopt;
    }
  }
  return closed;
}

std::optional<std::size_t> PosixStreams::read_input(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(STDIN_FILENO, bytes.data() + done, bytes.size() - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      struct pollfd ready {
        STDIN_FILENO, POLLIN, 0
      };
      ::poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      fail(errno);
      return std::nullopt;
    }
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
