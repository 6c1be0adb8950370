// Loading and saving the record through the file calls.
#include "app/config_file.hpp"

namespace vozodor::app {

bool ConfigFile::load(record::ConfigRecord& record) {
  return files_->read_from_start(fd_, record.bytes());
}

bool ConfigFile::save(const record::ConfigRecord& record) {
  // A file renamed over or deleted meanwhile is not the one the path names: writing it would
  // lose the save while reporting it done.
  const bool written = files_->seek_to_start(fd_) && files_->still_names(fd_, path_) &&
                       io::write_locked(*files_, fd_, record.bytes());
  const int fd = fd_;
  fd_ = -1;
  const bool closed = files_->close(fd);
  return written && closed;
}

bool ConfigFile::remove() {
  if (!files_->remove(path_)) {
    return false;
  }
  close();
  return true;
}

void ConfigFile::close() {
  if (fd_ >= 0) {
    files_->close(fd_);
    fd_ = -1;
  }
}

}  // namespace vozodor::app
