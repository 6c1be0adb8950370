// Closing the open file and writing a record back in place.
#include "io/open_file.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace vozodor::io {

namespace {

// Whether the file, read through a descriptor of its own, starts with `bytes`; nothing when it
// cannot be opened so or read, with the reason in the file calls' `error()`. A file system may
// drop a write that follows a read on the same descriptor (a FAT image through FUSE does), which
// the descriptor that wrote it cannot see. Kept out of line, so that the benchmarks can count it.
[[gnu::noinline]] std::optional<bool> holds(FileSystem& files, int fd, const std::string& path,
                                            std::span<const std::uint8_t> bytes) {
  const std::optional<int> again = files.open_again(fd, path, false);
  if (!again) {
    return std::nullopt;
  }
  OpenFile fresh(files, *again);
  std::vector<std::uint8_t> back(bytes.size());
  if (!files.read_from_start(fresh.fd(), back)) {
    if (files.error() != 0) {
      return std::nullopt;
    }
    return false;  // shorter than the record
  }
  return std::equal(back.begin(), back.end(), bytes.begin());
}

// Writes `bytes` once more at offset 0, through a descriptor of its own that has read nothing,
// under the write lock, and brings them to the disk.
bool write_again(FileSystem& files, int fd, const std::string& path,
                 std::span<const std::uint8_t> bytes) {
  const std::optional<int> again = files.open_again(fd, path, true);
  if (!again) {
    return false;
  }
  OpenFile fresh(files, *again);
  if (!files.seek_to_start(fresh.fd()) || !files.begin_write(fresh.fd())) {
    return false;
  }
  const bool whole = files.write_all(fresh.fd(), bytes);
  files.end_write(fresh.fd());
  return whole && files.sync(fresh.fd()) && fresh.close();
}

}  // namespace

bool OpenFile::close() {
  if (fd_ < 0) {
    return true;
  }
  const int fd = fd_;
  // Cleared before the call, so that the destructor never closes again a number that may by then
  // belong to another file.
  fd_ = -1;
  return files_.close(fd);
}

Saved save_in_place(FileSystem& files, OpenFile& file, const std::string& path,
                    std::span<const std::uint8_t> bytes) {
  const int fd = file.fd();
  const auto failed = [&](SaveFailure failure) {
    Saved saved{failure, files.error()};
    file.close();
    return saved;
  };
  if (!files.still_names(fd, path)) {
    return failed(SaveFailure::kNameBefore);
  }
  if (!files.seek_to_start(fd) || !files.begin_write(fd)) {
    return failed(SaveFailure::kWrite);
  }
  const bool whole = files.write_all(fd, bytes);
  const int reason = files.error();
  files.end_write(fd);
  if (!whole) {
    file.close();
    return {SaveFailure::kWrite, reason};
  }
  if (!files.sync(fd)) {
    return failed(SaveFailure::kSync);
  }
  std::optional<bool> held = holds(files, fd, path, bytes);
  if (held && !*held) {
    if (!write_again(files, fd, path, bytes)) {
      return failed(SaveFailure::kReadBack);
    }
    held = holds(files, fd, path, bytes);
  }
  if (!held) {
    // A file that can no longer be opened as the held one was renamed or deleted meanwhile.
    const bool renamed = files.error() == ESTALE || files.error() == ENOENT;
    return failed(renamed ? SaveFailure::kNameAfter : SaveFailure::kReadBack);
  }
  if (!*held) {
    file.close();
    return {SaveFailure::kReadBack, 0};
  }
  if (!files.still_names(fd, path)) {
    return failed(SaveFailure::kNameAfter);
  }
  if (!file.close()) {
    return {SaveFailure::kClose, files.error()};
  }
  return {};
}

}  // namespace vozodor::io
