// The configuration file: the system calls it needs, and the handle that owns it for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "record/config_record.hpp"

namespace vozodor::app {

// The calls on the configuration file, thin enough that a test can watch or fail each one.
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

// The open configuration file, held for exclusive use. Move-only; closing without writing
// happens in the destructor, so every way out of the run leaves the file as it was.
class ConfigFile {
 public:
  ConfigFile(FileSystem& files, int fd, std::string path)
      : files_(&files), fd_(fd), path_(std::move(path)) {}
  ~ConfigFile() { close(); }
  ConfigFile(ConfigFile&&) = delete;
  ConfigFile& operator=(ConfigFile&&) = delete;
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // Reads the record from the file's first 1206 bytes; false when fewer arrive.
  bool load(record::ConfigRecord& record);
  // Writes the record at offset 0, brings it to the disk and closes; false when any step fails
  // or when the path no longer names the held file, which is then not written at all.
  bool save(const record::ConfigRecord& record);
  // Deletes the file while its lock is still held, then closes it; false when the delete fails,
  // and the file stays open.
  bool remove();
  // Closes without writing; nothing when already closed.
  void close();

 private:
  FileSystem* files_;
  int fd_;
  std::string path_;
};

}  // namespace vozodor::app
