// The calls on the configuration file, behind an interface so that tests can watch or fail them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vozodor::app {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file for reading and writing and takes its exclusive lock without
  // waiting; creates nothing, empties nothing, and never blocks on a device or FIFO. Gives the
  // descriptor.
  virtual std::optional<int> open_for_update(const std::string& path) = 0;
  // Creates a new, empty regular file (also where a dangling symbolic link points) and takes its
  // exclusive lock; a file that exists already is never opened, so never emptied.
  virtual std::optional<int> create(const std::string& path) = 0;
  // Reads bytes from offset 0 until the span is full; false when the file ends first or fails.
  virtual bool read_from_start(int fd, std::span<std::uint8_t> bytes) = 0;
  virtual bool seek_to_start(int fd) = 0;
  virtual bool write_all(int fd, std::span<const std::uint8_t> bytes) = 0;
  // Brings the written bytes to the disk.
  virtual bool sync(int fd) = 0;
  // Tells whether the path still names the open file (the same device and inode).
  virtual bool still_names(int fd, const std::string& path) = 0;
  virtual bool close(int fd) = 0;
  virtual bool remove(const std::string& path) = 0;
};

}  // namespace vozodor::app
