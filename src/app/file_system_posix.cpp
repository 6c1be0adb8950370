// The configuration file's system calls: open, lock, read, write, sync, close, unlink.
#include "app/file_system_posix.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vozodor::app {

namespace {

// The advisory lock that keeps a second editor and the generator out while we hold the file.
bool lock_exclusively(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Keeps a descriptor that was opened without blocking when it is a regular file (and, when
// `must_be_empty`, holds no byte yet): back to blocking, then locked. Anything else is closed.
std::optional<int> keep_if_regular(int fd, bool must_be_empty) {
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  const bool kept = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    (!must_be_empty || st.st_size == 0) && flags >= 0 &&
                    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && lock_exclusively(fd);
  if (!kept) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

// Tells whether the path is a symbolic link that points at nothing.
bool is_dangling_link(const std::string& path) {
  struct stat link {};
  struct stat target {};
  return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
         ::stat(path.c_str(), &target) != 0 && errno == ENOENT;
}

}  // namespace

std::optional<int> PosixFileSystem::open_for_update(const std::string& path) {
  // O_NONBLOCK: a FIFO or device must not hold the start up; only a regular file is kept.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return std::nullopt;
  }
  return keep_if_regular(fd, false);
}

std::optional<int> PosixFileSystem::create(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // O_EXCL: a file that exists, whatever kept it from being opened for update, is never emptied.
  int fd = ::open(path.c_str(), kFlags | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST && is_dangling_link(path)) {
    // O_EXCL refuses every symbolic link; one that points at nothing gets its file made. It must
    // still be empty once open, or somebody else made it in the meantime.
    fd = ::open(path.c_str(), kFlags, 0666);
  }
  if (fd < 0) {
    return std::nullopt;
  }
  return keep_if_regular(fd, true);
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
  // A write that the file size limit would cut is not begun: half a record is worse than none.
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  struct rlimit limit {};
  if (at < 0 || (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                 static_cast<rlim_t>(at) + bytes.size() > limit.rlim_cur)) {
    return false;
  }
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

bool PosixFileSystem::still_names(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool PosixFileSystem::close(int fd) { return ::close(fd) == 0; }

bool PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace vozodor::app
