// The configuration file's system calls on Linux: open without blocking, flock and Linux's
// open-file-description locks (F_OFD_*), pread and read, write, fsync, stat, link (of an
// O_TMPFILE file through /proc/self/fd), close, unlink. The file keeps the build's name of the
// seam, *_posix.
#include "io/files_posix.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>
#include <vector>

#include "io/descriptors_posix.hpp"
#include "io/signals_posix.hpp"

namespace vozodor::io {

std::string describe(int error) {
  if (const std::optional<std::string_view> own = own_reason(error)) {
    return std::string(*own);
  }
  if (error == kImmutable) {
    return "the file is immutable";
  }
  if (error == kAppendOnly) {
    return "the file is append-only";
  }
  return std::strerror(error);
}

namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Whether a lock call failed only because the file system has no such locks (an old kernel, a
// network file system): the write or read then goes on without it.
bool lock_unsupported(int error) {
  return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == EBADF;
}

// The marks, far beyond any record: the session's, which whoever holds the editor's lock for a
// session also holds (shared), and the change's, which a change holds from before it tries the
// editor's lock until it lets it go. Others tell from them who holds the lock without trying it.
static_assert(sizeof(off_t) == 8, "the marks need a 64-bit off_t (_FILE_OFFSET_BITS=64)");
constexpr off_t kHolderMark = off_t{1} << 62;
constexpr off_t kChangeMark = kHolderMark + 1;

// A lock of the given type on `length` bytes from `start`.
struct flock byte_range(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;
}

// Takes the shared lock of a mark without waiting; where the file system has no such locks,
// nobody can tell, which costs only the readers' note and the changes' patience.
void take_mark(int fd, off_t mark) {
  struct flock range = byte_range(F_RDLCK, mark, 1);
  ::fcntl(fd, F_OFD_SETLK, &range);
}

void drop_mark(int fd, off_t mark) {
  struct flock range = byte_range(F_UNLCK, mark, 1);
  ::fcntl(fd, F_OFD_SETLK, &range);
}

// Asked without taking anything: would an exclusive lock on the mark meet another's?
bool mark_held_by_another(int fd, off_t mark) {
  struct flock range = byte_range(F_WRLCK, mark, 1);
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Waits for Linux's open-file-description lock on the record and whatever follows it, up to the
// mark.
bool lock_bytes(int fd, short type) {
  struct flock range = byte_range(type, 0, kHolderMark);
  while (::fcntl(fd, F_OFD_SETLKW, &range) != 0) {
    if (errno != EINTR) {
      return lock_unsupported(errno);
    }
  }
  return true;
}

void unlock_bytes(int fd) {
  struct flock range = byte_range(F_UNLCK, 0, kHolderMark);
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
  if (folder.get() < 0) {
    return false;
  }
  // A file system that cannot sync a folder (some FUSE and network ones) has nothing to do.
  return ::fsync(folder.get()) == 0 || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
}

// The named temporary of a create on a file system without Linux's O_TMPFILE, removed while it
// exists by each of kTemporaryRemovingSignals.
char g_temporary[4096];
volatile std::sig_atomic_t g_have_temporary = 0;

extern "C" void remove_temporary_and_end(int signal) {
  if (g_have_temporary != 0) {
    ::unlink(g_temporary);
  }
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Removes the named temporary on each of those signals while it lives.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(const std::string& name) {
    std::snprintf(g_temporary, sizeof g_temporary, "%s", name.c_str());
    struct sigaction on_end {};
    on_end.sa_handler = remove_temporary_and_end;
    sigemptyset(&on_end.sa_mask);
    for (std::size_t i = 0; i < std::size(kTemporaryRemovingSignals); ++i) {
      ::sigaction(kTemporaryRemovingSignals[i], nullptr, &previous_[i]);
      // A signal that the caller ignores stays ignored.
      if (previous_[i].sa_handler != SIG_IGN) {
        ::sigaction(kTemporaryRemovingSignals[i], &on_end, nullptr);
      }
    }
    g_have_temporary = 1;
  }
  ~TemporaryGuard() {
    const int saved = errno;
    if (g_have_temporary != 0) {
      ::unlink(g_temporary);
    }
    g_have_temporary = 0;
    for (std::size_t i = 0; i < std::size(kTemporaryRemovingSignals); ++i) {
      ::sigaction(kTemporaryRemovingSignals[i], &previous_[i], nullptr);
    }
    errno = saved;
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;
  // The file is whole under its name: it stays.
  void keep() { g_have_temporary = 0; }

 private:
  struct sigaction previous_[std::size(kTemporaryRemovingSignals)]{};
};

// Blocks the signals that remove a named temporary while one is made, so that none comes between
// its making and its guard.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigemptyset(&all);
    for (const int signal : kTemporaryRemovingSignals) {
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

// Whether a call failed only because the file system has no such thing (FAT, some FUSE and
// network file systems): modes, owners, hard links, a rename that never replaces.
bool not_there(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// The named temporaries of a create where O_TMPFILE is missing: ".vozodorctl-" and six
// characters, in the folder of the new file, each locked by its maker while it lives. The six are
// three chosen at random and three that follow from them and from what the temporary holds, a
// record or a copy: the mark by which a later create tells one of ours from another file of such
// a name.
constexpr std::string_view kStrayPrefix = ".vozodorctl-";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kStrayRandom = 3;
// Younger than this a temporary is let be even when nobody holds its lock: its maker may be
// between making it and locking it.
constexpr time_t kStrayAge = 5;

// The three characters that mark a temporary whose random characters are `chosen`, holding a
// copy when `copy`, else a record.
std::string stray_mark(std::string_view chosen, bool copy) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (const char c :
       std::string(kStrayPrefix) + std::string(chosen) + (copy ? "copy" : "record")) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  }
  std::string mark;
  for (std::size_t i = 0; i < kStrayRandom; ++i, hash /= sizeof kLetters - 1) {
    mark += kLetters[hash % (sizeof kLetters - 1)];
  }
  return mark;
}

// Tells whether a file is a temporary of ours that its maker left: named with our mark, owned by
// the user who runs this, and as large as such a temporary is (a record's `record_size` bytes or
// none, or a copy of any size).
bool is_our_stray(std::string_view name, const struct stat& st, off_t record_size) {
  if (name.size() != kStrayPrefix.size() + 2 * kStrayRandom ||
      name.substr(0, kStrayPrefix.size()) != kStrayPrefix || st.st_uid != ::geteuid()) {
    return false;
  }
  const std::string_view chosen = name.substr(kStrayPrefix.size(), kStrayRandom);
  const std::string_view mark = name.substr(kStrayPrefix.size() + kStrayRandom);
  return mark == stray_mark(chosen, true) ||
         (mark == stray_mark(chosen, false) && (st.st_size == 0 || st.st_size == record_size));
}

// Removes the temporaries of ours whose makers were killed: old enough, and locked by nobody.
// `record_size` is the size of the records made here.
void remove_dead_strays(const std::string& folder, off_t record_size) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return;  // a folder that may be written but not read keeps its strays
  }
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name.substr(0, kStrayPrefix.size()) != kStrayPrefix) {
      continue;
    }
    const std::string path = folder + "/" + entry->d_name;
    Descriptor stray(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    struct stat named {};
    if (stray.get() < 0 || ::fstat(stray.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        !is_our_stray(name, held, record_size) || held.st_mtime > now - kStrayAge ||
        ::flock(stray.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(listing);
}

// Why a file that refused to be opened for writing with EPERM refuses it: immutable or
// append-only (chattr +i, +a), which nobody may write in place, root included; else EPERM.
int why_not_writable(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
  int flags = 0;
  if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) {
    return EPERM;
  }
  return (flags & FS_IMMUTABLE_FL) != 0 ? kImmutable
         : (flags & FS_APPEND_FL) != 0  ? kAppendOnly
                                        : EPERM;
}

// Whether two descriptors are of one file.
bool same_file(int one, int other) {
  struct stat a {};
  struct stat b {};
  return ::fstat(one, &a) == 0 && ::fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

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
    fail(errno == EPERM && access == O_RDWR ? why_not_writable(path) : errno);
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
  // A dangling symbolic link gets its target made, as an open with O_CREAT makes it.
  return make_whole(
      creation_target(path), [&](int fd) { return write_all(fd, bytes); }, nullptr,
      static_cast<off_t>(bytes.size()));
}

bool PosixFileSystem::copy_bytes(int from, int to, off_t size) {
  // In pieces, and only the parts that hold data: a file with holes is copied with its holes,
  // and memory stays bounded whatever the size.
  std::vector<char> piece(std::size_t{1} << 16);
  off_t at = 0;
  while (at < size) {
    off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) {
      break;  // a hole to the end
    }
    if (data < 0) {
      data = at;  // a file system that cannot tell: every byte is data
    }
    off_t hole = ::lseek(from, data, SEEK_HOLE);
    if (hole < 0 || hole > size) {
      hole = size;
    }
    for (off_t next = data; next < hole;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<off_t>(hole - next, static_cast<off_t>(piece.size())));
      const ssize_t got = ::pread(from, piece.data(), want, next);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return fail(got == 0 ? EIO : errno);  // shorter than it was a moment ago
      }
      for (ssize_t put = 0; put < got;) {
        const ssize_t done =
            ::pwrite(to, piece.data() + put, static_cast<std::size_t>(got - put), next + put);
        if (done < 0 && errno == EINTR) {
          continue;
        }
        if (done < 0) {
          return fail(errno);
        }
        put += done;
      }
      next += got;
    }
    at = hole;
  }
  // A hole at the end is the size alone (some file systems have no ftruncate: only asked then).
  struct stat made {};
  if (::fstat(to, &made) != 0) {
    return fail(errno);
  }
  return made.st_size == size || ::ftruncate(to, size) == 0 || fail(errno);
}

bool PosixFileSystem::adopt(int fd, const struct stat* like) {
  if (like == nullptr) {
    return true;  // a new file keeps the mode its open gave it
  }
  // The owner and group where the caller may give them (where neither may be given, the
  // caller's own stay), then the mode, which a change of owner may have cut, then the times,
  // which the writes have moved.
  if (::fchown(fd, like->st_uid, like->st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), like->st_gid) != 0) {
    errno = 0;
  }
  if (::fchmod(fd, like->st_mode & 07777) != 0 && !not_there(errno)) {
    return fail(errno);
  }
  const timespec times[2] = {like->st_atim, like->st_mtim};
  return ::futimens(fd, times) == 0 || not_there(errno) || fail(errno);
}

bool PosixFileSystem::make_whole(const std::string& target, const Fill& fill,
                                 const struct stat* like, off_t record_size) {
  const std::string folder = folder_of(target);
  // A file without a name until it is whole (Linux's O_TMPFILE, linked through /proc/self/fd):
  // nothing of it is left when the program is ended.
  Descriptor anonymous(
      ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, like != nullptr ? 0600 : 0666));
  if (anonymous.get() >= 0) {
    if (!fill(anonymous.get()) || !adopt(anonymous.get(), like) || !sync(anonymous.get())) {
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
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) {
    return fail(errno);
  }
  // No O_TMPFILE on this file system: a named temporary, locked while it lives and removed again on
  // every way out that can be caught; those of killed makers are removed by the next create beside
  // them.
  remove_dead_strays(folder, record_size);
  std::string temporary;
  std::optional<TemporaryGuard> guard;
  int fd = -1;
  // A name of its own rather than mkstemp's, so that a new file gets the mode that an open
  // gives it (0666 less the umask) also where there is no fchmod, and so that it carries our mark.
  std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string chosen;
    for (std::size_t i = 0; i < kStrayRandom; ++i) {
      chosen += kLetters[random() % (sizeof kLetters - 1)];
    }
    temporary =
        folder + "/" + std::string(kStrayPrefix) + chosen + stray_mark(chosen, like != nullptr);
    const SignalsHeld held;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                like != nullptr ? 0600 : 0666);
    if (fd >= 0) {
      guard.emplace(temporary);
    } else if (errno != EEXIST) {
      break;
    }
  }
  Descriptor named(fd);
  if (named.get() < 0) {
    return fail(errno);
  }
  ::flock(named.get(), LOCK_EX | LOCK_NB);
  if (!fill(named.get()) || !adopt(named.get(), like) || !sync(named.get())) {
    return false;
  }
  if (::link(temporary.c_str(), target.c_str()) == 0) {
    return true;
  }
  if (!not_there(errno)) {
    return fail(errno);
  }
  // No hard links (FAT): a rename that never replaces a file.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    guard->keep();
    return true;
  }
  if (!not_there(errno)) {
    return fail(errno);
  }
  // Neither: the file is made under its name, which is taken at once or not at all, and removed
  // again on every way out that can be caught until it is whole, as the editor makes it.
  guard.reset();
  named.reset();
  return make_in_place(target, fill, like);
}

bool PosixFileSystem::make_in_place(const std::string& target, const Fill& fill,
                                    const struct stat* like) {
  std::optional<TemporaryGuard> guard;
  int fd = -1;
  {
    const SignalsHeld held;
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                like != nullptr ? 0600 : 0666);
    if (fd >= 0) {
      guard.emplace(target);
    }
  }
  Descriptor made(fd);
  if (made.get() < 0) {
    return fail(errno);
  }
  // Locked while it is empty, which is no record, so that another create leaves it to its maker;
  // one that came between the open and the lock has filled it already.
  struct stat st {};
  if ((::flock(made.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
      ::fstat(made.get(), &st) != 0 || st.st_size != 0) {
    guard->keep();
    return fail(EEXIST);
  }
  if (!fill(made.get()) || !adopt(made.get(), like) || !sync(made.get())) {
    return false;
  }
  guard->keep();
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
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(st.st_size) > limit.rlim_cur) {
    return fail(EFBIG);  // a copy that the file size limit would cut is not begun
  }
  // Never through a link, never over a file: the name alone, which the link finds taken.
  if (!make_whole(
          path, [&](int copy) { return copy_bytes(fd, copy, st.st_size); }, &st, -1)) {
    return false;  // made whole or not at all: nothing is left to remove
  }
  // The copy's name on the disk too, before the record is touched; a copy whose name cannot be
  // brought there is no copy.
  if (!sync_folder(path)) {
    const int reason = errno;
    ::unlink(path.c_str());
    return fail(reason);
  }
  return true;
}

std::optional<int> PosixFileSystem::open_again(int fd, const std::string& path, bool writing) {
  // Through /proc/self/fd, which opens the very file the descriptor holds, renamed or deleted
  // too; where /proc is missing, through the path, which must still name it.
  char self[32] = "/proc/self/fd/";
  std::size_t at = std::strlen(self);
  char digits[12];
  std::size_t count = 0;
  for (unsigned n = static_cast<unsigned>(fd); count == 0 || n != 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  while (count > 0) {
    self[at++] = digits[--count];
  }
  self[at] = '\0';
  const int access = (writing ? O_RDWR : O_RDONLY) | kOpenFlags;
  int opened = ::open(self, access);
  if (opened < 0 && errno == ENOENT) {
    opened = ::open(path.c_str(), access);
  }
  Descriptor again(opened);
  if (again.get() < 0) {
    fail(errno);
    return std::nullopt;
  }
  if (!same_file(fd, again.get())) {
    fail(ESTALE);
    return std::nullopt;
  }
  return again.release();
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

std::optional<long> PosixFileSystem::holding_process(const std::string& path) {
  // The kernel's table of locks names the process that took each flock, by device and inode.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  Descriptor table(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
  if (table.get() < 0) {
    return std::nullopt;
  }
  std::string text;
  char piece[4096];
  for (ssize_t got; (got = ::read(table.get(), piece, sizeof piece)) != 0;) {
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    text.append(piece, static_cast<std::size_t>(got));
  }
  // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; a waiter's line has "->" for its kind.
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::vector<std::string_view> words;
    for (std::size_t word = at; word < end;) {
      const std::size_t space = std::min(text.find(' ', word), end);
      if (space > word) {
        words.emplace_back(text.data() + word, space - word);
      }
      word = space + 1;
    }
    at = end + 1;
    if (words.size() > 5 && words[1] == "FLOCK" && words[3] == "WRITE" && words[5] == file) {
      const long pid = std::strtol(std::string(words[4]).c_str(), nullptr, 10);
      return pid > 0 ? std::optional<long>(pid) : std::nullopt;
    }
  }
  return std::nullopt;
}

bool PosixFileSystem::close(int fd) { return ::close(fd) == 0 || fail(errno); }

}  // namespace vozodor::io
