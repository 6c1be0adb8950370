// Reading, changing in place under the lock, and creating the record's file.
#include "ctl/record_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/file_system_posix.hpp"

namespace vozodor::ctl {

namespace {

std::string reason() { return std::strerror(errno); }

// Closes the descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Reads up to `size` bytes from offset 0 (or from the current place of a stream).
std::size_t read_bytes(int fd, std::uint8_t* into, std::size_t size, bool stream, bool& failed) {
  std::size_t done = 0;
  failed = false;
  while (done < size) {
    const ssize_t got = stream ? ::read(fd, into + done, size - done)
                               : ::pread(fd, into + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// The editor's own calls for a save: at offset 0, the size limit checked before anything is
// written, then fsync; and the check that the path still names the file.
bool write_record_bytes(int fd, const record::ConfigRecord& record) {
  app::PosixFileSystem files;
  return files.seek_to_start(fd) && files.write_all(fd, record.bytes()) && files.sync(fd);
}

bool still_names(int fd, const std::string& path) {
  return app::PosixFileSystem().still_names(fd, path);
}

// Opens without blocking on a device or FIFO; only a regular file is kept, then blocking again.
int open_regular(const std::string& path, int flags, std::vector<Problem>& problems) {
  Descriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    problems.push_back({errno == ENOENT ? kMissing : kIoError,
                        errno == ENOENT ? "no such file" : "cannot be opened: " + reason()});
    return -1;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    problems.push_back({kIoError, "is not a regular file"});
    return -1;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd.release();
}

Problem short_file() {
  return {kMissing, "is shorter than " + std::to_string(record::kRecordSize) + " bytes"};
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Brings the folder that holds `path` to the disk, so that a new name in it stays.
bool sync_folder_of(const std::string& path) {
  Descriptor dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// Copies every byte of the locked file to a new file at `path`: made exclusively (so never
// through a link or over a file), with the old file's mode and times, written whole and brought
// to the disk before the record is touched, and removed again on any failure.
std::optional<Problem> write_backup(int fd, const std::string& path, bool dry_run) {
  struct stat st {};
  if (dry_run) {
    if (::lstat(path.c_str(), &st) == 0) {
      return Problem{kMissing, "already exists", path};
    }
    return std::nullopt;
  }
  if (::fstat(fd, &st) != 0) {
    return Problem{kIoError, "cannot be read: " + reason()};
  }
  std::vector<std::uint8_t> old(static_cast<std::size_t>(st.st_size));
  bool failed = false;
  if (read_bytes(fd, old.data(), old.size(), false, failed) != old.size() || failed) {
    return Problem{kIoError, "cannot be read: " + reason()};
  }
  Descriptor out(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, st.st_mode & 0777));
  if (out.get() < 0) {
    return errno == EEXIST ? Problem{kMissing, "already exists", path}
                           : Problem{kIoError, "cannot be created: " + reason(), path};
  }
  app::PosixFileSystem files;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  errno = 0;
  const bool written = files.write_all(out.get(), old) && ::futimens(out.get(), times) == 0 &&
                       files.sync(out.get()) && ::close(out.release()) == 0 && sync_folder_of(path);
  if (!written) {
    // Only the file size limit stops a write before it begins, and it sets no errno.
    Problem p{kIoError,
              "cannot be written: " + (errno == 0 ? "past the file size limit" : reason()), path};
    ::unlink(path.c_str());
    return p;
  }
  return std::nullopt;
}

}  // namespace

Loaded read_record(const std::string& path) {
  Loaded loaded;
  record::ConfigRecord r;
  bool failed = false;
  std::size_t got = 0;
  if (path == "-") {
    got = read_bytes(STDIN_FILENO, r.bytes().data(), record::kRecordSize, true, failed);
  } else {
    Descriptor fd(open_regular(path, O_RDONLY, loaded.problems));
    if (fd.get() < 0) {
      return loaded;
    }
    // Nothing is locked; the test only tells whether somebody holds the editor's lock.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      loaded.held_by_another = true;
    } else {
      ::flock(fd.get(), LOCK_UN);
    }
    got = read_bytes(fd.get(), r.bytes().data(), record::kRecordSize, false, failed);
  }
  if (failed) {
    loaded.problems.push_back({kIoError, "cannot be read: " + reason()});
  } else if (got < record::kRecordSize) {
    loaded.problems.push_back(short_file());
  } else {
    loaded.record = r;
  }
  return loaded;
}

std::optional<std::string> read_all(const std::string& path, std::vector<Problem>& problems) {
  Descriptor owned(path == "-" ? -1 : open_regular(path, O_RDONLY, problems));
  const int fd = path == "-" ? STDIN_FILENO : owned.get();
  if (fd < 0) {
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      problems.push_back({kIoError, "cannot be read: " + reason()});
      return std::nullopt;
    }
    if (got == 0) {
      return text;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

UpdateResult update_record(const std::string& path, const UpdateOptions& options,
                           const Change& change) {
  UpdateResult result;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<Problem> open_problems;
    Descriptor fd(open_regular(path, O_RDWR, open_problems));
    if (fd.get() < 0) {
      const bool missing = open_problems.front().status == kMissing;
      if (!missing || !options.create_if_missing) {
        result.problems = open_problems;
        return result;
      }
      record::ConfigRecord created;
      result.problems = change(created);
      if (!result.problems.empty()) {
        return result;
      }
      result.changed = true;
      result.created = true;
      if (options.dry_run) {
        return result;
      }
      std::vector<Problem> made = create_record(path, created);
      if (!made.empty() && made.front().status == kMissing && attempt == 0) {
        result = UpdateResult{};
        continue;  // made by somebody else meanwhile: change that one
      }
      result.problems = made;
      return result;
    }
    // The editor's own lock, without waiting unless asked to.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(options.wait_seconds));
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        result.problems.push_back({kIoError, "cannot be locked: " + reason()});
        return result;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        result.problems.push_back(
            {kBusy, "is locked by another program (an editor may have it open)"});
        return result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    record::ConfigRecord before;
    bool failed = false;
    const std::size_t got =
        read_bytes(fd.get(), before.bytes().data(), record::kRecordSize, false, failed);
    if (failed || got < record::kRecordSize) {
      result.problems.push_back(failed ? Problem{kIoError, "cannot be read: " + reason()}
                                       : short_file());
      return result;
    }
    record::ConfigRecord after = before;
    result.problems = change(after);
    if (!result.problems.empty() || after.bytes() == before.bytes()) {
      return result;  // nothing to write: the modification time stays
    }
    result.changed = true;
    if (!options.backup_path.empty()) {
      if (std::optional<Problem> p = write_backup(fd.get(), options.backup_path, options.dry_run)) {
        result.problems.push_back(*p);
        return result;
      }
    }
    if (options.dry_run) {
      return result;
    }
    if (!still_names(fd.get(), path) || !write_record_bytes(fd.get(), after)) {
      result.problems.push_back({kIoError, "cannot be written: " + reason()});
      return result;
    }
    if (!still_names(fd.get(), path)) {
      result.problems.push_back({kIoError, "was renamed or deleted while it was written"});
      return result;
    }
    if (::close(fd.release()) != 0) {
      result.problems.push_back({kIoError, "cannot be written: " + reason()});
    }
    return result;
  }
  return result;
}

std::vector<Problem> create_record(const std::string& path, const record::ConfigRecord& record) {
  std::vector<Problem> problems;
  const std::string folder = folder_of(path);
  std::string temporary = folder + "/.vozodorctl-XXXXXX";
  Descriptor fd(::mkstemp(temporary.data()));
  if (fd.get() < 0) {
    problems.push_back({kIoError, "cannot be created: " + reason()});
    return problems;
  }
  // The mode a new file gets from the editor: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool written =
      ::fchmod(fd.get(), 0666 & ~mask) == 0 && write_record_bytes(fd.get(), record);
  if (!written) {
    problems.push_back({kIoError, "cannot be created: " + reason()});
    ::unlink(temporary.c_str());
    return problems;
  }
  if (::link(temporary.c_str(), path.c_str()) != 0) {
    const bool exists = errno == EEXIST;
    problems.push_back({exists ? kMissing : kIoError,
                        exists ? "already exists" : "cannot be created: " + reason()});
    ::unlink(temporary.c_str());
    return problems;
  }
  ::unlink(temporary.c_str());
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) {
    problems.push_back({kIoError, "its folder cannot be brought to the disk: " + reason()});
  }
  return problems;
}

}  // namespace vozodor::ctl
