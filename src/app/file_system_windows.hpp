// The configuration file's calls on Windows: CreateFile with a sharing mode that keeps other
// writers out, positional reads, writes under a byte-range lock, FlushFileBuffers, the file's
// volume and index, and the delete through the held handle.
#pragma once

#include <map>
#include <string>

#include "app/file_system.hpp"

namespace vozodor::app {

// Whoever writes the record holds this range locked for the write, and whoever reads it without
// holding the file holds it shared for the read, so that a read never sees a write half done.
inline constexpr unsigned long kRecordLockLength = 0xFFFFFFFFul;

class WindowsFileSystem final : public FileSystem {
 public:
  // The file is shared with readers only: another editor, the companion's writes and the
  // generator are kept out while it is held, as with the DOS sharing modes it was made for.
  std::optional<int> open_for_update(const std::string& path) override;
  std::optional<int> create(const std::string& path) override;
  bool read_from_start(int fd, std::span<std::uint8_t> bytes) override;
  bool seek_to_start(int fd) override;
  bool write_all(int fd, std::span<const std::uint8_t> bytes) override;
  bool sync(int fd) override;
  bool still_names(int fd, const std::string& path) override;
  bool close(int fd) override;
  // A file held here is deleted through its handle, so it stays held until it closes.
  bool remove(const std::string& path) override;

 private:
  std::map<int, std::string> held_;  // the files opened here, by descriptor, with their paths
};

}  // namespace vozodor::app
