// The configuration file's calls on Linux: open without blocking, flock and Linux's
// open-file-description locks, pread, write, fsync, stat, link (of an O_TMPFILE file through
// /proc/self/fd), close, unlink. The file keeps the build's name of the seam, *_posix.
#pragma once

#include <sys/stat.h>

#include <functional>

#include "io/files.hpp"

namespace vozodor::io {

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<int> open_for_update(const std::string& path) override;
  std::optional<int> open_for_change(const std::string& path, bool writing) override;
  std::optional<int> create(const std::string& path) override;
  bool create_complete(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool sync_name(const std::string& path) override;
  bool copy_to_new(int fd, const std::string& path, bool& created) override;
  std::optional<int> open_again(int fd, const std::string& path, bool writing) override;
  bool name_taken(const std::string& path) override;
  bool begin_write(int fd) override;
  void end_write(int fd) override;
  bool write_all(int fd, std::span<const std::uint8_t> bytes) override;
  bool seek_to_start(int fd) override;
  bool sync(int fd) override;
  bool still_names(int fd, const std::string& path) override;
  bool remove(const std::string& path) override;
  std::optional<int> open_for_reading(const std::string& path) override;
  bool begin_read(int fd) override;
  void end_read(int fd) override;
  bool read_from_start(int fd, std::span<std::uint8_t> bytes) override;
  std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> bytes) override;
  bool held_by_another(int fd) override;
  std::optional<long> holding_process(const std::string& path) override;
  bool close(int fd) override;

 private:
  enum class Holder { kSession, kChange };
  // What a new file is filled with, given its descriptor; false with the reason noted.
  using Fill = std::function<bool(int fd)>;
  // Makes the file `target` whole or not at all, filled by `fill`, with the mode, owner and
  // times of `like` where given (else the mode a new file gets), brought to the disk before it
  // has its name; fails with EEXIST when the name is taken. `record_size` is the size of the
  // records made in the folder, so that the strays of killed makers can be told (-1: unknown).
  bool make_whole(const std::string& target, const Fill& fill, const struct stat* like,
                  off_t record_size);
  bool make_in_place(const std::string& target, const Fill& fill, const struct stat* like);
  bool adopt(int fd, const struct stat* like);
  bool copy_bytes(int from, int to, off_t size);
  std::optional<int> open_locked(const std::string& path, int access, Holder holder);
  std::optional<int> keep_if_regular(int fd, bool must_be_empty, Holder holder);
};

}  // namespace vozodor::io
