// The real file calls, passed on one by one, so that a test double overrides only the calls it
// watches or fails. A double that fails a call gives its reason with `fail`; `error()` of the
// double is the real calls' reason otherwise.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "io/files_posix.hpp"

namespace vozodor::test_support {

class ForwardingFileSystem : public io::FileSystem {
 public:
  std::optional<int> open_for_update(const std::string& p) override {
    return forwarded(real_.open_for_update(p));
  }
  std::optional<int> open_for_change(const std::string& p, bool writing) override {
    return forwarded(real_.open_for_change(p, writing));
  }
  std::optional<int> create(const std::string& p) override { return forwarded(real_.create(p)); }
  bool create_complete(const std::string& p, std::span<const std::uint8_t> b) override {
    return forwarded(real_.create_complete(p, b));
  }
  bool sync_name(const std::string& p) override { return forwarded(real_.sync_name(p)); }
  bool copy_to_new(int fd, const std::string& p, bool& created) override {
    return forwarded(real_.copy_to_new(fd, p, created));
  }
  std::optional<int> open_again(int fd, const std::string& p, bool writing) override {
    return forwarded(real_.open_again(fd, p, writing));
  }
  bool name_taken(const std::string& p) override { return real_.name_taken(p); }
  bool begin_write(int fd) override { return forwarded(real_.begin_write(fd)); }
  void end_write(int fd) override { real_.end_write(fd); }
  bool write_all(int fd, std::span<const std::uint8_t> b) override {
    return forwarded(real_.write_all(fd, b));
  }
  bool seek_to_start(int fd) override { return forwarded(real_.seek_to_start(fd)); }
  bool sync(int fd) override { return forwarded(real_.sync(fd)); }
  bool still_names(int fd, const std::string& p) override {
    return forwarded(real_.still_names(fd, p));
  }
  bool remove(const std::string& p) override { return forwarded(real_.remove(p)); }
  std::optional<int> open_for_reading(const std::string& p) override {
    return forwarded(real_.open_for_reading(p));
  }
  bool begin_read(int fd) override { return forwarded(real_.begin_read(fd)); }
  void end_read(int fd) override { real_.end_read(fd); }
  bool read_from_start(int fd, std::span<std::uint8_t> b) override {
    return forwarded(real_.read_from_start(fd, b));
  }
  std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> b) override {
    return forwarded(real_.read_some(fd, b));
  }
  bool held_by_another(int fd) override { return real_.held_by_another(fd); }
  std::optional<long> holding_process(const std::string& p) override {
    return real_.holding_process(p);
  }
  bool close(int fd) override { return forwarded(real_.close(fd)); }

 protected:
  // Passes a real call's answer on, with its reason when it failed.
  template <typename Answer>
  Answer forwarded(Answer answer) {
    if (!answer) {
      fail(real_.error());
    }
    return answer;
  }

  io::PosixFileSystem real_;
};

// The real file calls, with the file renamed away from its path just after a record is written
// into it, or while it is brought to the disk, as a program that renames files underneath may do
// at the worst moment.
class RenamedWhileWritten final : public ForwardingFileSystem {
 public:
  RenamedWhileWritten(std::string path, std::string moved, bool at_sync = false)
      : path_(std::move(path)), moved_(std::move(moved)), at_sync_(at_sync) {}
  bool write_all(int fd, std::span<const std::uint8_t> b) override {
    const bool written = ForwardingFileSystem::write_all(fd, b);
    if (!at_sync_) {
      std::rename(path_.c_str(), moved_.c_str());
    }
    return written;
  }
  bool sync(int fd) override {
    const bool synced = ForwardingFileSystem::sync(fd);
    if (at_sync_) {
      std::rename(path_.c_str(), moved_.c_str());
    }
    return synced;
  }

 private:
  std::string path_;
  std::string moved_;
  bool at_sync_;
};

// The real file calls, with writes that the storage takes and drops: the first `dropped` of
// them, every one for -1, never reach the file, as a FAT image through FUSE drops a write that
// follows a read on the same descriptor.
class DroppedWrites final : public ForwardingFileSystem {
 public:
  explicit DroppedWrites(int dropped) : dropped_(dropped) {}
  bool write_all(int fd, std::span<const std::uint8_t> b) override {
    if (dropped_ == 0) {
      return ForwardingFileSystem::write_all(fd, b);
    }
    dropped_ -= dropped_ > 0 ? 1 : 0;
    return true;
  }

 private:
  int dropped_;
};

}  // namespace vozodor::test_support
