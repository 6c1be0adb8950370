// Closing the open file and writing a record back in place.
#include "io/open_file.hpp"

namespace vozodor::io {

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
    // The reason is copied before the close, which can fail too and leave its own instead.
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
  // Kept before the unlock, which may change the reason; the unlock itself comes first on both
  // outcomes, whole write or not.
  const int reason = files.error();
  files.end_write(fd);
  if (!whole) {
    file.close();
    return {SaveFailure::kWrite, reason};
  }
  if (!files.sync(fd)) {
    return failed(SaveFailure::kSync);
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
