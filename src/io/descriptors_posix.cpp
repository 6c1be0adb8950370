/*
 * Moves a whole buffer through a descriptor by looping over partial reads and writes, sleeping in
 * poll while a non-blocking one is not ready.
 */
#include "io/descriptors_posix.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vozodor::io {

namespace {

// The result of poll goes unread: a signal or error only ends the wait early, and the caller's
// loop tries again.
void wait_for(int fd, short events) {
  struct pollfd ready {
    fd, events, 0
  };
  ::poll(&ready, 1, -1);
}

}  // namespace

void Descriptor::reset() {
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(release());
    errno = saved;
  }
}

bool write_whole(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(fd, POLLOUT);
    } else if (put < 0 && errno != EINTR) {
      return false;
    } else if (put == 0) {
      // A write that returns 0 sets no errno, and trying again could loop forever.
      errno = EIO;
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> read_until_full(int fd, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(fd, POLLIN);
    } else if (errno != EINTR) {
      // Bytes read before the failure stay in the span, but their count is lost.
      return std::nullopt;
    }
  }
  return done;
}

}  // namespace vozodor::io
