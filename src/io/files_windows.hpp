// The configuration file's calls on Windows: CreateFile with sharing modes, byte-range locks,
// positional reads, WriteFile, FlushFileBuffers, the file's volume and index, and the delete
// through the held handle.
//
// The lock protocol on Windows
// - The editor's lock is the sharing mode: a file opened for update shares reading only, so a
//   second editor, a companion write and the generator meet a sharing violation and stay out,
//   as with the DOS sharing modes the program was made for. It also keeps the file from being
//   renamed or deleted while it is held.
// - The write lock and the read lock are byte-range locks on the record's bytes, exclusive for
//   a write and shared for a read, each waited for.
// - Whoever holds the editor's lock also holds a byte-range lock on one byte far beyond any
//   record, for as long as the file is open: a session the session's byte, a change the
//   change's. A reader, or a change that met the sharing violation, finds it by asking for that
//   byte without waiting, and lets it go at once, so that an editor starting meanwhile waits a
//   moment and never fails.
#pragma once

#include <map>
#include <string>

#include "io/files.hpp"
#include "io/handles_windows.hpp"

namespace vozodor::io {

class WindowsFileSystem final : public FileSystem {
 public:
  std::optional<int> open_for_update(const std::string& path) override;
  std::optional<int> open_for_change(const std::string& path, bool writing) override;
  std::optional<int> create(const std::string& path) override;
  bool create_complete(const std::string& path, std::span<const std::uint8_t> bytes) override;
  // The new name is on the disk with the link: nothing to do.
  bool sync_name(const std::string& path) override;
  bool copy_to_new(int fd, const std::string& path, bool& created) override;
  // For reading, a handle of its own (ReOpenFile); for writing, the held handle once more,
  // since the sharing mode that is the editor's lock lets no second handle write.
  std::optional<int> open_again(int fd, const std::string& path, bool writing) override;
  bool name_taken(const std::string& path) override;
  bool begin_write(int fd) override;
  void end_write(int fd) override;
  bool write_all(int fd, std::span<const std::uint8_t> bytes) override;
  bool seek_to_start(int fd) override;
  bool sync(int fd) override;
  bool still_names(int fd, const std::string& path) override;
  // A file held here is deleted through its handle and goes when it is closed.
  bool remove(const std::string& path) override;
  std::optional<int> open_for_reading(const std::string& path) override;
  bool begin_read(int fd) override;
  void end_read(int fd) override;
  bool read_from_start(int fd, std::span<std::uint8_t> bytes) override;
  std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> bytes) override;
  bool held_by_another(int fd) override;
  // Windows does not tell who holds a sharing mode: nothing.
  std::optional<long> holding_process(const std::string& path) override;
  bool close(int fd) override;

 private:
  std::optional<int> open_held(const std::string& path, bool write, bool create, bool session);

  std::map<int, std::string> held_;  // the files held under the editor's lock, with their paths
  std::map<int, Handle> marks_;      // the handles that show a change's mark, by its file
};

}  // namespace vozodor::io
