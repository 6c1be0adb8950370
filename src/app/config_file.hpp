// The configuration file: the system calls it needs, and the handle that owns it for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "record/config_record.hpp"

namespace vozodor::app {

// The calls on the configuration file, thin enough that a test can watch or fail each one.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading and writing and takes its exclusive lock without
  // waiting; creates nothing, empties nothing. Gives the descriptor.
  virtual std::optional<int> open_for_update(const std::string& path) = 0;
  // Opens or creates the file for writing, takes the exclusive lock, and only then empties it.
  virtual std::optional<int> create(const std::string& path) = 0;
  // Reads bytes from offset 0 until the span is full; false when the file ends first or fails.
  virtual bool read_from_start(int fd, std::span<std::uint8_t> bytes) = 0;
  virtual bool seek_to_start(int fd) = 0;
  virtual bool write_all(int fd, std::span<const std::uint8_t> bytes) = 0;
  // Brings the written bytes to the disk.
  virtual bool sync(int fd) = 0;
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
  bool close(int fd) override;
  bool remove(const std::string& path) override;
};

// The open configuration file, held for exclusive use. Move-only; closing without writing
// happens in the destructor, so every way out of the run leaves the file as it was.
class ConfigFile {
 public:
  ConfigFile(FileSystem& files, int fd) : files_(&files), fd_(fd) {}
  ~ConfigFile() { close(); }
  ConfigFile(ConfigFile&& other) noexcept : files_(other.files_), fd_(other.fd_) { other.fd_ = -1; }
  ConfigFile& operator=(ConfigFile&&) = delete;
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // Reads the record from the file's first 1206 bytes; false when fewer arrive.
  bool load(record::ConfigRecord& record);
  // Writes the record at offset 0, brings it to the disk and closes; false when any step fails.
  bool save(const record::ConfigRecord& record);
  // Closes without writing; nothing when already closed.
  void close();

 private:
  FileSystem* files_;
  int fd_;
};

}  // namespace vozodor::app
