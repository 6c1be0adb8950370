// Whole reads and writes of a POSIX descriptor, for the file calls, the standard streams and the
// terminal alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vozodor::io {

// Writes every byte, waiting where the descriptor is non-blocking and going on after a signal;
// false with errno set (EIO where the descriptor takes nothing).
bool write_whole(int fd, std::string_view bytes);

// Reads until `bytes` is full or the input ends, waiting where the descriptor is non-blocking
// and going on after a signal; gives how many bytes were read, nothing with errno set.
std::optional<std::size_t> read_until_full(int fd, std::span<std::uint8_t> bytes);

}  // namespace vozodor::io
