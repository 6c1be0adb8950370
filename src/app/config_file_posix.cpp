// The configuration file's system calls: open, lock, truncate, read, write, sync, close, unlink.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "app/config_file.hpp"

namespace vozodor::app {

namespace {

// The advisory lock that keeps a second editor and the generator out while we hold the file.
bool lock_exclusively(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace

std::optional<int> PosixFileSystem::open_for_update(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return std::nullopt;
  }
  if (!lock_exclusively(fd)) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

std::optional<int> PosixFileSystem::create(const std::string& path) {
  // No O_TRUNC: take the lock before emptying, so a file held by another program is never
  // emptied.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    return std::nullopt;
  }
  if (!lock_exclusively(fd) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

bool PosixFileSystem::read_from_start(int fd, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool PosixFileSystem::seek_to_start(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool PosixFileSystem::write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool PosixFileSystem::sync(int fd) { return ::fsync(fd) == 0; }

bool PosixFileSystem::close(int fd) { return ::close(fd) == 0; }

bool PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace vozodor::app
