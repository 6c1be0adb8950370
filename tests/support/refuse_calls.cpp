// Preloaded into the dynamically linked companion: refuses the file calls that VOZODOR_REFUSE
// names, as file systems without them refuse them. "tmpfile": an open with O_TMPFILE
// (EOPNOTSUPP, as older kernels, network and FUSE file systems give it); "link": hard links
// (EPERM, as FAT gives it); "fchmod": modes (EPERM); "rename": a rename that never replaces
// (EINVAL). Where VOZODOR_RECORD names a file, it also appends to it, in their order, a line
// for each sync ("sync INODE") and for each call that gives a file a name ("name INODE", the
// inode of the file that gets it).
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool refused(const char* call) {
  const char* list = std::getenv("VOZODOR_REFUSE");
  return list != nullptr && std::strstr(list, call) != nullptr;
}

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

mode_t mode_of(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// Appends "what INODE" to the record, where there is one and the inode is known.
void record(const char* what, int known, const struct stat& st) {
  const char* path = std::getenv("VOZODOR_RECORD");
  if (path == nullptr || known != 0) {
    return;
  }
  const int saved = errno;
  const int fd = next<int (*)(const char*, int, ...)>("open")(
      path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char line[64];
    const int size = std::snprintf(line, sizeof line, "%s %llu\n", what,
                                   static_cast<unsigned long long>(st.st_ino));
    (void)!write(fd, line, static_cast<std::size_t>(size));
    close(fd);
  }
  errno = saved;
}

void record_fd(const char* what, int fd) {
  struct stat st {};
  record(what, fstat(fd, &st), st);
}

void record_at(const char* what, int folder, const char* path, int flags) {
  struct stat st {};
  const bool empty_path = (flags & AT_EMPTY_PATH) != 0 && path[0] == '\0';
  record(what,
         empty_path ? fstat(folder, &st)
                    : fstatat(folder, path, &st,
                              (flags & AT_SYMLINK_FOLLOW) != 0 ? 0 : AT_SYMLINK_NOFOLLOW),
         st);
}

// The system's open (or open64) of the path, unless it asks for O_TMPFILE and that is refused.
int open_unless_refused(const char* call, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && refused("tmpfile")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next<int (*)(const char*, int, ...)>(call)(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return open_unless_refused("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return open_unless_refused("open64", path, flags, mode);
}

int fsync(int fd) {
  record_fd("sync", fd);
  return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  record_fd("sync", fd);
  return next<int (*)(int)>("fdatasync")(fd);
}

int link(const char* from, const char* to) {
  if (refused("link")) {
    errno = EPERM;
    return -1;
  }
  record_at("name", AT_FDCWD, from, 0);
  return next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  if (refused("link")) {
    errno = EPERM;
    return -1;
  }
  record_at("name", from_folder, from, flags);
  return next<int (*)(int, const char*, int, const char*, int)>("linkat")(from_folder, from,
                                                                          to_folder, to, flags);
}

int fchmod(int fd, mode_t mode) {
  if (refused("fchmod")) {
    errno = EPERM;
    return -1;
  }
  return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to,
              unsigned int flags) {
  if (refused("rename")) {
    errno = EINVAL;
    return -1;
  }
  record_at("name", from_folder, from, 0);
  return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(
      from_folder, from, to_folder, to, flags);
}
}
