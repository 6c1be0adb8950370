// A POSIX descriptor's one owner below the file calls, and its whole reads and writes, for the
// file calls, the path questions, the standard streams and the terminal alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vozodor::io {

// Closes the descriptor when it goes, unless it is released, and keeps errno as it was, so that
// a path out on a failure reports the failure and not the close.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; nothing when already closed.
  void reset();

 private:
  int fd_;
};

// Writes every byte, waiting where the descriptor is non-blocking and going on after a signal;
// false with errno set (EIO where the descriptor takes nothing).
bool write_whole(int fd, std::string_view bytes);

// Reads until `bytes` is full or the input ends, waiting where the descriptor is non-blocking
// and going on after a signal; gives how many bytes were read, nothing with errno set.
std::optional<std::size_t> read_until_full(int fd, std::span<std::uint8_t> bytes);

}  // namespace vozodor::io
