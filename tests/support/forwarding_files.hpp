// The real file calls of the configuration file, passed on one by one, so that a test double
// overrides only the calls it watches or fails.
#pragma once

#include "app/file_system_posix.hpp"

namespace vozodor::testing {

class ForwardingFileSystem : public app::FileSystem {
 public:
  std::optional<int> open_for_update(const std::string& p) override {
    return real_.open_for_update(p);
  }
  std::optional<int> create(const std::string& p) override { return real_.create(p); }
  bool read_from_start(int fd, std::span<std::uint8_t> b) override {
    return real_.read_from_start(fd, b);
  }
  bool seek_to_start(int fd) override { return real_.seek_to_start(fd); }
  bool write_all(int fd, std::span<const std::uint8_t> b) override {
    return real_.write_all(fd, b);
  }
  bool sync(int fd) override { return real_.sync(fd); }
  bool still_names(int fd, const std::string& p) override { return real_.still_names(fd, p); }
  bool close(int fd) override { return real_.close(fd); }
  bool remove(const std::string& p) override { return real_.remove(p); }

 protected:
  app::PosixFileSystem real_;
};

}  // namespace vozodor::testing
