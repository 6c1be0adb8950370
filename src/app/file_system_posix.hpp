// The configuration file's calls on a POSIX system: open without blocking, flock, pread, write,
// fsync, stat, close, unlink.
#pragma once

#include "app/file_system.hpp"

namespace vozodor::app {

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<int> open_for_update(const std::string& path) override;
  std::optional<int> create(const std::string& path) override;
  bool read_from_start(int fd, std::span<std::uint8_t> bytes) override;
  bool seek_to_start(int fd) override;
  bool write_all(int fd, std::span<const std::uint8_t> bytes) override;
  bool sync(int fd) override;
  bool still_names(int fd, const std::string& path) override;
  bool close(int fd) override;
  bool remove(const std::string& path) override;
};

}  // namespace vozodor::app
