// The configuration file's system calls on a POSIX system: open without blocking, flock and
// open-file-description locks, pread and read, write, fsync, stat, link, close, unlink.
#include "io/files_posix.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/descriptors_posix.hpp"

namespace vozodor::io {

std::string describe(int error) {
  if (error == kNotRegularFile) {
    return "is not a regular file";
  }
  if (error == kHeldBySession) {
    return "is locked by an editor that has it open";
  }
  if (error == kHeldByChange) {
    return "is locked by another change";
  }
  return std::strerror(error);
}

namespace {

// Closes the descriptor when it goes, unless it is released.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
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

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Whether a lock call failed only because the file system has no such locks (an old kernel, a
// network file system): the write or read then goes on without it.
bool lock_unsupported(int error) {
  return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == EBADF;
}

// The marks, far beyond any record: the session's, which whoever holds the editor's lock for a
// session also holds (shared), and the change's, which a change holds from before it tries the
// editor's lock until it lets it go. Others tell from them who holds the lock without trying it.
constexpr off_t kHolderMark = off_t{1} << 62;
constexpr off_t kChangeMark = kHolderMark + 1;

// Takes the shared lock of a mark without waiting; where the file system has no such locks,
// nobody can tell, which costs only the readers' note and the changes' patience.
void take_mark(int fd, off_t mark) {
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = mark;
  range.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &range);
}

void drop_mark(int fd, off_t mark) {
  struct flock range {};
  range.l_type = F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = mark;
  range.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &range);
}

// Asked without taking anything: would an exclusive lock on the mark meet another's?
bool mark_held_by_another(int fd, off_t mark) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = mark;
  range.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Waits for an open-file-description lock on the record and whatever follows it, up to the mark.
bool lock_bytes(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = kHolderMark;
  while (::fcntl(fd, F_OFD_SETLKW, &range) != 0) {
    if (errno != EINTR) {
      return lock_unsupported(errno);
    }
  }
  return true;
}

void unlock_bytes(int fd) {
  struct flock range {};
  range.l_type = F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_len = kHolderMark;
  const int saved = errno;
  ::fcntl(fd, F_OFD_SETLK, &range);
  errno = saved;
}

// Tells whether the path is a symbolic link that points at nothing.
bool is_dangling_link(const std::string& path) {
  struct stat link {};
  struct stat target {};
  return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
         ::stat(path.c_str(), &target) != 0 && errno == ENOENT;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where a new file for the path goes: the path itself, or for a dangling symbolic link the
// name that the chain of links ends in, as an open with O_CREAT would find it.
std::string creation_target(std::string path) {
  for (int hops = 0; hops < 40 && is_dangling_link(path); ++hops) {
    char target[4096];
    const ssize_t size = ::readlink(path.c_str(), target, sizeof target - 1);
    if (size <= 0) {
      break;
    }
    const std::string next(target, static_cast<std::size_t>(size));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  return path;
}

bool sync_folder(const std::string& path) {
  Descriptor folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.get() >= 0 && ::fsync(folder.get()) == 0;
}

// The named temporary of a create on a file system without O_TMPFILE, removed by the ending
// signals while it exists.
char g_temporary[4096];
volatile std::sig_atomic_t g_have_temporary = 0;
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF};

extern "C" void remove_temporary_and_end(int signal) {
  if (g_have_temporary != 0) {
    ::unlink(g_temporary);
  }
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Removes the named temporary on every catchable ending signal while it lives.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(const std::string& name) {
    std::snprintf(g_temporary, sizeof g_temporary, "%s", name.c_str());
    struct sigaction on_end {};
    on_end.sa_handler = remove_temporary_and_end;
    sigemptyset(&on_end.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      // A signal that the caller ignores stays ignored.
      if (previous_[i].sa_handler != SIG_IGN) {
        ::sigaction(kEndingSignals[i], &on_end, nullptr);
      }
    }
    g_have_temporary = 1;
  }
  ~TemporaryGuard() {
    const int saved = errno;
    ::unlink(g_temporary);
    g_have_temporary = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    errno = saved;
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

 private:
  struct sigaction previous_[std::size(kEndingSignals)]{};
};

// Blocks the ending signals while a named temporary is made, so that none comes between its
// making and its guard.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigemptyset(&all);
    for (const int signal : kEndingSignals) {
      sigaddset(&all, signal);
    }
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

std::optional<int> PosixFileSystem::keep_if_regular(int fd, bool must_be_empty, Holder holder) {
  Descriptor held(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fail(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    fail(kNotRegularFile);
    return std::nullopt;
  }
  if (must_be_empty && st.st_size != 0) {
    fail(EEXIST);  // made by somebody else meanwhile
    return std::nullopt;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    fail(errno);
    return std::nullopt;
  }
  // A change shows its mark before it tries the lock, so that whoever meets the lock it then
  // holds finds the mark there.
  if (holder == Holder::kChange) {
    take_mark(fd, kChangeMark);
  }
  // The editor's lock, which keeps a second editor and the generator out while it is held.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    drop_mark(fd, kChangeMark);
    if (reason != EWOULDBLOCK) {
      fail(reason);
    } else if (mark_held_by_another(fd, kHolderMark)) {
      fail(kHeldBySession);
    } else if (mark_held_by_another(fd, kChangeMark)) {
      fail(kHeldByChange);
    } else {
      fail(EWOULDBLOCK);  // a holder that is not ours, or one between its lock and its mark
    }
    return std::nullopt;
  }
  if (holder == Holder::kSession) {
    take_mark(fd, kHolderMark);
  }
  return held.release();
}

std::optional<int> PosixFileSystem::open_locked(const std::string& path, int access,
                                                Holder holder) {
  // O_NONBLOCK: a FIFO or device must not hold the start up; only a regular file is kept.
  const int fd = ::open(path.c_str(), access | kOpenFlags);
  if (fd < 0) {
    fail(errno);
    return std::nullopt;
  }
  return keep_if_regular(fd, false, holder);
}

std::optional<int> PosixFileSystem::open_for_update(const std::string& path) {
  return open_locked(path, O_RDWR, Holder::kSession);
}

std::optional<int> PosixFileSystem::open_for_change(const std::string& path, bool writing) {
  return open_locked(path, writing ? O_RDWR : O_RDONLY, Holder::kChange);
}

std::optional<int> PosixFileSystem::create(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | kOpenFlags;
  // O_EXCL: a file that exists, whatever kept it from being opened for update, is never emptied.
  int fd = ::open(path.c_str(), kFlags | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST && is_dangling_link(path)) {
    // O_EXCL refuses every symbolic link; one that points at nothing gets its file made. It must
    // still be empty once open, or somebody else made it in the meantime.
    fd = ::open(path.c_str(), kFlags, 0666);
  }
  if (fd < 0) {
    fail(errno);
    return std::nullopt;
  }
  return keep_if_regular(fd, true, Holder::kSession);
}

bool PosixFileSystem::create_complete(const std::string& path,
                                      std::span<const std::uint8_t> bytes) {
  const std::string target = creation_target(path);
  // A file without a name until it is whole: nothing of it is left when the program is ended.
  Descriptor anonymous(::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (anonymous.get() >= 0) {
    if (!write_all(anonymous.get(), bytes) || !sync(anonymous.get())) {
      return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(anonymous.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        (errno != ENOENT ||
         ::linkat(anonymous.get(), "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) != 0)) {
      return fail(errno);
    }
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return fail(errno);
  }
  // No O_TMPFILE here: a named temporary, removed again on every way out.
  std::string temporary = folder_of(target) + "/.vozodorctl-XXXXXX";
  std::optional<TemporaryGuard> guard;
  int fd = -1;
  {
    const SignalsHeld held;
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) {
      guard.emplace(temporary);
    }
  }
  Descriptor named(fd);
  if (named.get() < 0) {
    return fail(errno);
  }
  // The mode a new file gets from the editor: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(named.get(), 0666 & ~mask) != 0) {
    return fail(errno);
  }
  if (!write_all(named.get(), bytes) || !sync(named.get())) {
    return false;
  }
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    return fail(errno);
  }
  return true;
}

bool PosixFileSystem::sync_name(const std::string& path) {
  // The folder where the name was made: through a symbolic link, its target's.
  char* resolved = ::realpath(path.c_str(), nullptr);
  const std::string made = resolved != nullptr ? resolved : path;
  std::free(resolved);
  return sync_folder(made) || fail(errno);
}

bool PosixFileSystem::copy_to_new(int fd, const std::string& path, bool& created) {
  created = false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return fail(errno);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  if (!bytes.empty() && !read_from_start(fd, bytes)) {
    return fail(error() == 0 ? EIO : error());  // shorter than it was a moment ago
  }
  Descriptor copy(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, st.st_mode & 07777));
  if (copy.get() < 0) {
    return fail(errno);
  }
  created = true;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  const bool whole = write_all(copy.get(), bytes) &&
                     (::futimens(copy.get(), times) == 0 || fail(errno)) && sync(copy.get()) &&
                     (::close(copy.release()) == 0 || fail(errno)) &&
                     (sync_folder(path) || fail(errno));
  if (!whole) {
    const int reason = error();
    ::unlink(path.c_str());
    return fail(reason);
  }
  return true;
}

bool PosixFileSystem::name_taken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::begin_write(int fd) { return lock_bytes(fd, F_WRLCK) || fail(errno); }

void PosixFileSystem::end_write(int fd) { unlock_bytes(fd); }

bool PosixFileSystem::write_all(int fd, std::span<const std::uint8_t> bytes) {
  // A write that the file size limit would cut is not begun: half a record is worse than none.
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) {
    return fail(errno);
  }
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(at) + bytes.size() > limit.rlim_cur) {
    return fail(EFBIG);
  }
  return write_whole(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) ||
         fail(errno);
}

bool PosixFileSystem::seek_to_start(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0 || fail(errno); }

bool PosixFileSystem::sync(int fd) { return ::fsync(fd) == 0 || fail(errno); }

bool PosixFileSystem::still_names(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) {
    return fail(errno);
  }
  return (held.st_dev == named.st_dev && held.st_ino == named.st_ino) || fail(ESTALE);
}

bool PosixFileSystem::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || fail(errno);
}

std::optional<int> PosixFileSystem::open_for_reading(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    fail(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) {
    fail(kNotRegularFile);
    return std::nullopt;
  }
  // Back to blocking: a FIFO whose writer has not come yet reads as ended, never as a wait.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    fail(errno);
    return std::nullopt;
  }
  return fd.release();
}

bool PosixFileSystem::begin_read(int fd) {
  // A pipe has no such locks: lock_bytes takes that as nothing to wait for.
  return lock_bytes(fd, F_RDLCK) || fail(errno);
}

void PosixFileSystem::end_read(int fd) { unlock_bytes(fd); }

bool PosixFileSystem::read_from_start(int fd, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return fail(errno);
    }
    if (got == 0) {
      return fail(0);  // the file ends first
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::size_t> PosixFileSystem::read_some(int fd, std::span<std::uint8_t> bytes) {
  const std::optional<std::size_t> done = read_until_full(fd, bytes);
  if (!done) {
    fail(errno);
  }
  return done;
}

bool PosixFileSystem::held_by_another(int fd) { return mark_held_by_another(fd, kHolderMark); }

bool PosixFileSystem::close(int fd) { return ::close(fd) == 0 || fail(errno); }

}  // namespace vozodor::io
