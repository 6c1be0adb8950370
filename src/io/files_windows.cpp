// The configuration file's calls on Windows: CreateFile with sharing modes, LockFileEx,
// ReadFile and WriteFile, FlushFileBuffers, the file's identity, and the delete disposition.
#include "io/files_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "io/handles_windows.hpp"
#include "io/reasons_windows.hpp"
#include "io/wide_windows.hpp"

namespace vozodor::io {

std::string describe(int error) {
  if (const std::optional<std::string_view> own = own_reason(error)) {
    return std::string(*own);
  }
  return describe_windows_reason(error);
}

namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The record and whatever follows it, as far as any file of ours reaches.
constexpr DWORD kRecordLockLength = MAXDWORD;
// The byte that whoever holds the editor's lock for a session keeps locked, and the one that a
// change keeps locked while it holds it: far beyond any record.
constexpr DWORD kSessionByteHigh = 0x40000000;
constexpr DWORD kChangeByteHigh = 0x40000001;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool lock_range(HANDLE h, DWORD flags, DWORD offset_high, DWORD length) {
  OVERLAPPED at{};
  at.OffsetHigh = offset_high;
  return LockFileEx(h, flags, 0, length, 0, &at) != 0;
}

void unlock_range(HANDLE h, DWORD offset_high, DWORD length) {
  OVERLAPPED at{};
  at.OffsetHigh = offset_high;
  const DWORD saved = GetLastError();
  UnlockFileEx(h, 0, length, 0, &at);
  SetLastError(saved);
}

// Whether a lock call failed only because the file system has no such locks (some network
// shares): the write or read then goes on without it.
bool lock_unsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

// Tells whether the handle is a regular file on a disk: not a device such as NUL or CON, not a
// pipe, not a folder. Leaves the reason in `error` when it is not.
bool is_regular(HANDLE h, int& error) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK) {
    error = kNotRegularFile;
    return false;
  }
  if (GetFileInformationByHandle(h, &info) == 0) {
    error = windows_reason(GetLastError());
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = kNotRegularFile;
    return false;
  }
  return true;
}

// The longest name of a file or folder that Windows's file systems hold (NTFS, FAT's long names,
// exFAT), in UTF-16 units.
constexpr std::size_t kLongestName = 255;

// Tells whether a name in the path is longer than a file system holds, which some tell as a
// missing file.
bool holds_too_long_name(std::wstring_view native) {
  for (std::size_t at = 0; at < native.size();) {
    const std::size_t end = std::min(native.find(L'\\', at), native.size());
    if (end - at > kLongestName) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

// The reason of a CreateFile that failed: a device or a folder is refused as one, not for its
// access, and a name the system cannot take for its own reason.
int open_failure(const std::string& path, DWORD error) {
  // Judged by what the path names, NUL, CON or COM1 in any folder, `\\.\NUL`: not by its
  // prefix, for `\\.\C:\bbs\zuno.cfg` is a file.
  if (names_device(native_path(path))) {
    return kNotRegularFile;
  }
  // A wildcard that matched nothing stays in the word, and names no file; any other name the
  // system refuses gets its own reason ("The filename, directory name, or volume label syntax is
  // incorrect").
  if (error == ERROR_INVALID_NAME &&
      path.find_first_of("*?", path.starts_with(R"(\\?\)") ? 4 : 0) != std::string::npos) {
    return ENOENT;
  }
  if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
      holds_too_long_name(native_path(path))) {
    return windows_reason(ERROR_FILENAME_EXCED_RANGE);
  }
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(native_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return kNotRegularFile;
    }
  }
  return windows_reason(error);
}

// A handle as a descriptor of the C runtime, which the interface hands around and which owns the
// handle from then on; closed when that cannot be had.
std::optional<int> as_descriptor(Handle h, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), flags | _O_BINARY);
  if (fd < 0) {
    return std::nullopt;
  }
  h.release();
  return fd;
}

// The volume and the index that name a file however it is reached.
struct FileId {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
};

std::optional<FileId> id_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(h, &info) == 0) {
    return std::nullopt;
  }
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The folder part of a path, with its separator; empty for a bare name.
std::string folder_of(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

// Marks the handle's file to be deleted as its last handle closes, or takes the mark back; false
// with the reason in GetLastError.
bool set_delete_on_close(HANDLE h, bool doomed) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = doomed ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Tells whether another handle holds the byte, by a look that lets it go at once: a shared look
// for the session's byte, which its holder locks alone, an exclusive one for the change's, which
// changes hold shared.
bool byte_held_by_another(HANDLE h, DWORD offset_high) {
  if (GetFileType(h) != FILE_TYPE_DISK) {
    return false;
  }
  const DWORD look = offset_high == kChangeByteHigh
                         ? LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK
                         : LOCKFILE_FAIL_IMMEDIATELY;
  if (lock_range(h, look, offset_high, 1)) {
    unlock_range(h, offset_high, 1);
    return false;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING;
}

// Tells whether another program holds a byte-range lock on the record's bytes that keeps
// readers out, by a shared look that lets it go at once. A writer of ours never does while the
// caller holds the file: its sharing mode keeps every other writer's handle out.
bool record_locked_by_another(HANDLE h) {
  if (lock_range(h, LOCKFILE_FAIL_IMMEDIATELY, 0, kRecordLockLength)) {
    unlock_range(h, 0, kRecordLockLength);
    return false;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING;
}

// Who holds the editor's lock of the path that an open met: a session, a change, or a holder
// without a mark (also one between its open and its mark).
int holder_of(const std::string& path) {
  const Handle h(CreateFileW(native_path(path).c_str(), GENERIC_READ, kShareEverything, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) {
    return EWOULDBLOCK;
  }
  return byte_held_by_another(h.get(), kSessionByteHigh)  ? kHeldBySession
         : byte_held_by_another(h.get(), kChangeByteHigh) ? kHeldByChange
                                                          : EWOULDBLOCK;
}

// What a new file is filled with through its handle: 0 once it is, else the reason.
using Fill = std::function<int(HANDLE)>;

// The attributes that a copy takes from its file.
constexpr DWORD kCopiedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;

LARGE_INTEGER as_large(const FILETIME& time) {
  LARGE_INTEGER large{};
  large.LowPart = time.dwLowDateTime;
  large.HighPart = static_cast<LONG>(time.dwHighDateTime);
  return large;
}

// Gives a new file the times and the attributes of `like`, nothing without it; read-only
// excepted, which would keep the system from deleting a name of the file: the caller gives that
// one once the file is made.
bool take_times(HANDLE h, const BY_HANDLE_FILE_INFORMATION* like) {
  if (like == nullptr) {
    return true;
  }
  FILE_BASIC_INFO basic{};
  basic.CreationTime = as_large(like->ftCreationTime);
  basic.LastAccessTime = as_large(like->ftLastAccessTime);
  basic.LastWriteTime = as_large(like->ftLastWriteTime);
  basic.FileAttributes =
      like->dwFileAttributes & kCopiedAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Makes the file under its name, which is taken at once or not at all (CREATE_NEW), shared with
// nobody until the file is whole, and marked for deletion until then: a program ended meanwhile
// leaves nothing but in the moment between the create and the mark, since the system deletes
// the file as it closes the handle. Gives 0, or the reason.
int make_in_place(const std::string& path, const Fill& fill,
                  const BY_HANDLE_FILE_INFORMATION* like) {
  Handle h(CreateFileW(native_path(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) {
    return open_failure(path, GetLastError());
  }
  if (!set_delete_on_close(h.get(), true)) {
    const int error = windows_reason(GetLastError());
    h.close();  // shared with nobody: the name cannot be deleted while it is open
    DeleteFileW(native_path(path).c_str());
    return error;
  }
  int error = fill(h.get());
  if (error == 0 && (!take_times(h.get(), like) || FlushFileBuffers(h.get()) == 0 ||
                     !set_delete_on_close(h.get(), false))) {
    error = windows_reason(GetLastError());
  }
  // A handle whose file is still marked takes the file with it.
  const bool closed = h.close();
  if (error != 0) {
    return error;
  }
  return closed ? 0 : windows_reason(GetLastError());
}

// Makes the file at `path` whole or not at all: filled, given the times of `like`, and brought
// to the disk under a name of its own beside it, which the system deletes as the handle closes,
// however the program ends; then the file's name is linked to it, which fails when the name is
// taken (EEXIST). Nothing is left beside the file. Gives 0, or the reason.
int make_whole(const std::string& path, const Fill& fill, const BY_HANDLE_FILE_INFORMATION* like) {
  static unsigned long made = 0;
  std::string temporary;
  Handle h;
  // A name that a maker of the same number left (one whose machine lost its power) is passed by.
  for (int attempt = 0; attempt < 100 && !h; ++attempt) {
    temporary = folder_of(path) + ".vozodorctl-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++made);
    h = Handle(CreateFileW(native_path(temporary).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           kShareEverything, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!h && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (!h) {
    const int error = open_failure(temporary, GetLastError());
    return error == EEXIST ? EIO : error;  // the names beside it, not the file's, were taken
  }
  int error = fill(h.get());
  if (error == 0 && (!take_times(h.get(), like) || FlushFileBuffers(h.get()) == 0)) {
    error = windows_reason(GetLastError());
  }
  if (error != 0) {
    return error;
  }
  if (CreateHardLinkW(native_path(path).c_str(), native_path(temporary).c_str(), nullptr) == 0) {
    const DWORD refused = GetLastError();
    // The name beside the file goes first, before the file is made another way.
    h.close();
    // A file system without links (FAT, some shares): the file is made in place instead.
    if (refused == ERROR_INVALID_FUNCTION || refused == ERROR_NOT_SUPPORTED) {
      return make_in_place(path, fill, like);
    }
    return open_failure(path, refused);
  }
  return 0;  // the name beside the file goes as its handle closes
}

}  // namespace

std::optional<int> WindowsFileSystem::open_held(const std::string& path, bool write, bool create,
                                                bool session) {
  // Shared with readers only, which is the editor's lock. DELETE: the recovery delete goes
  // through this handle.
  const DWORD access = write ? GENERIC_READ | GENERIC_WRITE | DELETE : GENERIC_READ;
  // A change shows its mark before it takes the sharing mode, through a handle of its own that
  // shares everything, so that whoever meets the sharing mode finds the mark there.
  Handle mark;
  if (!session) {
    mark = Handle(CreateFileW(native_path(path).c_str(), GENERIC_READ, kShareEverything, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (mark && GetFileType(mark.get()) == FILE_TYPE_DISK) {
      lock_range(mark.get(), 0, kChangeByteHigh, 1);
    }
  }
  // Declared after the mark, so that on every way out the mark goes after the file's handle.
  Handle h(CreateFileW(native_path(path).c_str(), access, FILE_SHARE_READ, nullptr,
                       create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) {
    const int reason = open_failure(path, GetLastError());
    // Our own mark goes before the holder is looked for, which would find it.
    mark.close();
    fail(reason == EWOULDBLOCK && !create ? holder_of(path) : reason);
    return std::nullopt;
  }
  int error = 0;
  LARGE_INTEGER size{};
  if (!is_regular(h.get(), error)) {
    fail(error);
    return std::nullopt;
  }
  if (create && (GetFileSizeEx(h.get(), &size) == 0 || size.QuadPart != 0)) {
    fail(EEXIST);  // made by somebody else meanwhile
    return std::nullopt;
  }
  // A program that shares the file but locks its record holds it as the editor's lock does.
  if (!create && record_locked_by_another(h.get())) {
    fail(EWOULDBLOCK);
    return std::nullopt;
  }
  // The byte that tells readers and changes that a session holds the file; only a look can hold
  // it a moment.
  if (session && !lock_range(h.get(), LOCKFILE_EXCLUSIVE_LOCK, kSessionByteHigh, 1) &&
      !lock_unsupported(GetLastError())) {
    fail(windows_reason(GetLastError()));
    return std::nullopt;
  }
  const std::optional<int> fd = as_descriptor(std::move(h), write ? _O_RDWR : _O_RDONLY);
  if (!fd) {
    fail(EMFILE);
    return std::nullopt;
  }
  held_[*fd] = path;
  if (mark) {
    marks_[*fd] = std::move(mark);
  }
  return fd;
}

std::optional<int> WindowsFileSystem::open_for_update(const std::string& path) {
  return open_held(path, true, false, true);
}

std::optional<int> WindowsFileSystem::open_for_change(const std::string& path, bool writing) {
  return open_held(path, writing, false, false);
}

std::optional<int> WindowsFileSystem::create(const std::string& path) {
  // CREATE_NEW: a file that exists, whatever kept it from being opened for update, is never
  // emptied.
  return open_held(path, true, true, true);
}

bool WindowsFileSystem::create_complete(const std::string& path,
                                        std::span<const std::uint8_t> bytes) {
  const int made = make_whole(
      path,
      [&](HANDLE h) { return write_whole(h, as_text(bytes)) ? 0 : windows_reason(GetLastError()); },
      nullptr);
  return made == 0 || fail(made);
}

bool WindowsFileSystem::sync_name(const std::string&) { return true; }

bool WindowsFileSystem::copy_to_new(int fd, const std::string& path, bool& created) {
  created = false;
  const HANDLE held = handle_of(fd);
  LARGE_INTEGER size{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileSizeEx(held, &size) == 0 || GetFileInformationByHandle(held, &info) == 0) {
    return fail(windows_reason(GetLastError()));
  }
  // In pieces, so that memory stays bounded whatever the size; from the start whenever asked.
  std::vector<char> piece(std::size_t{1} << 16);
  const auto copy_bytes = [&](HANDLE copy) {
    for (LONGLONG at = 0; at < size.QuadPart;) {
      OVERLAPPED from{};
      from.Offset = static_cast<DWORD>(at & 0xFFFFFFFF);
      from.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD want =
          static_cast<DWORD>(std::min<LONGLONG>(size.QuadPart - at, LONGLONG{1} << 16));
      DWORD got = 0;
      const bool read = ReadFile(held, piece.data(), want, &got, &from) != 0;
      if (!read && GetLastError() != ERROR_HANDLE_EOF) {
        return windows_reason(GetLastError());
      }
      if (got == 0) {
        return EIO;  // shorter than it was a moment ago
      }
      if (!write_whole(copy, std::string_view(piece.data(), got))) {
        return windows_reason(GetLastError());
      }
      at += got;
    }
    return 0;
  };
  // Never over a file: the name alone, which the link finds taken. Made whole, with the held
  // file's times and attributes, or not at all: nothing is left to remove.
  const int made = make_whole(path, copy_bytes, &info);
  if (made != 0) {
    return fail(made);
  }
  // Read-only comes last, by the name, once no name of the copy is to be deleted; a copy that
  // cannot have it is no copy.
  const DWORD kept = info.dwFileAttributes & kCopiedAttributes;
  if ((kept & FILE_ATTRIBUTE_READONLY) != 0 &&
      SetFileAttributesW(native_path(path).c_str(), kept) == 0) {
    const int reason = windows_reason(GetLastError());
    DeleteFileW(native_path(path).c_str());
    return fail(reason);
  }
  return true;
}

std::optional<int> WindowsFileSystem::open_again(int fd, const std::string&, bool writing) {
  const HANDLE held = handle_of(fd);
  HANDLE again = INVALID_HANDLE_VALUE;
  if (writing) {
    if (DuplicateHandle(GetCurrentProcess(), held, GetCurrentProcess(), &again, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
      again = INVALID_HANDLE_VALUE;
    }
  } else {
    again = ReOpenFile(held, GENERIC_READ, kShareEverything, 0);
  }
  Handle h(again);
  if (!h) {
    fail(windows_reason(GetLastError()));
    return std::nullopt;
  }
  const std::optional<int> opened = as_descriptor(std::move(h), writing ? _O_RDWR : _O_RDONLY);
  if (!opened) {
    fail(EMFILE);
  }
  return opened;
}

bool WindowsFileSystem::name_taken(const std::string& path) {
  // The attributes of a link itself: a link to nothing takes the name too.
  return GetFileAttributesW(native_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsFileSystem::begin_write(int fd) {
  // Readers wait for the lock, so none of them sees the record half written.
  return lock_range(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, kRecordLockLength) ||
         lock_unsupported(GetLastError()) || fail(windows_reason(GetLastError()));
}

void WindowsFileSystem::end_write(int fd) { unlock_range(handle_of(fd), 0, kRecordLockLength); }

bool WindowsFileSystem::write_all(int fd, std::span<const std::uint8_t> bytes) {
  return write_whole(handle_of(fd), as_text(bytes)) || fail(windows_reason(GetLastError()));
}

bool WindowsFileSystem::seek_to_start(int fd) {
  return SetFilePointerEx(handle_of(fd), LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0 ||
         fail(windows_reason(GetLastError()));
}

bool WindowsFileSystem::sync(int fd) {
  return FlushFileBuffers(handle_of(fd)) != 0 || fail(windows_reason(GetLastError()));
}

bool WindowsFileSystem::still_names(int fd, const std::string& path) {
  // Opened for no access at all, which no sharing mode refuses; a folder opens too, and differs.
  const Handle named(CreateFileW(native_path(path).c_str(), 0, kShareEverything, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!named) {
    return fail(windows_reason(GetLastError()));
  }
  const std::optional<FileId> held = id_of(handle_of(fd));
  const std::optional<FileId> found = id_of(named.get());
  return (held && found && held->volume == found->volume && held->high == found->high &&
          held->low == found->low) ||
         fail(ESTALE);
}

bool WindowsFileSystem::remove(const std::string& path) {
  for (const auto& [fd, held_path] : held_) {
    if (held_path == path) {
      return set_delete_on_close(handle_of(fd), true) || fail(windows_reason(GetLastError()));
    }
  }
  return DeleteFileW(native_path(path).c_str()) != 0 || fail(windows_reason(GetLastError()));
}

std::optional<int> WindowsFileSystem::open_for_reading(const std::string& path) {
  // Shared with everybody, so that no editor or writer ever meets this read.
  Handle h(CreateFileW(native_path(path).c_str(), GENERIC_READ, kShareEverything, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) {
    fail(open_failure(path, GetLastError()));
    return std::nullopt;
  }
  // A pipe is read as a stream; devices and folders are refused.
  int error = 0;
  if (GetFileType(h.get()) != FILE_TYPE_PIPE && !is_regular(h.get(), error)) {
    fail(error);
    return std::nullopt;
  }
  const std::optional<int> fd = as_descriptor(std::move(h), _O_RDONLY);
  if (!fd) {
    fail(EMFILE);
  }
  return fd;
}

bool WindowsFileSystem::begin_read(int fd) {
  const HANDLE h = handle_of(fd);
  if (GetFileType(h) != FILE_TYPE_DISK ||
      lock_range(h, LOCKFILE_FAIL_IMMEDIATELY, 0, kRecordLockLength)) {
    return true;
  }
  if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
    return lock_unsupported(GetLastError()) || fail(windows_reason(GetLastError()));
  }
  // A write of ours, which holds its holder's byte, takes a moment: waited for. A lock without
  // such a byte is another program's, which may hold it for as long as it likes: the file is
  // held, unless a write of ours ended meanwhile.
  if (byte_held_by_another(h, kSessionByteHigh) || byte_held_by_another(h, kChangeByteHigh)) {
    return lock_range(h, 0, 0, kRecordLockLength) || lock_unsupported(GetLastError()) ||
           fail(windows_reason(GetLastError()));
  }
  return lock_range(h, LOCKFILE_FAIL_IMMEDIATELY, 0, kRecordLockLength) || fail(EWOULDBLOCK);
}

void WindowsFileSystem::end_read(int fd) {
  const HANDLE h = handle_of(fd);
  if (GetFileType(h) == FILE_TYPE_DISK) {
    unlock_range(h, 0, kRecordLockLength);
  }
}

bool WindowsFileSystem::read_from_start(int fd, std::span<std::uint8_t> bytes) {
  const HANDLE h = handle_of(fd);
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    DWORD got = 0;
    if (ReadFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, &at) == 0) {
      return fail(GetLastError() == ERROR_HANDLE_EOF ? 0 : windows_reason(GetLastError()));
    }
    if (got == 0) {
      return fail(0);  // the file ends first
    }
    done += got;
  }
  return true;
}

std::optional<std::size_t> WindowsFileSystem::read_some(int fd, std::span<std::uint8_t> bytes) {
  const HANDLE h = handle_of(fd);
  unsigned long code = 0;
  const std::optional<std::size_t> done = read_until_full(h, bytes, code);
  if (!done) {
    fail(windows_reason(code));
  }
  return done;
}

bool WindowsFileSystem::held_by_another(int fd) {
  // A look, not a wait: the byte is let go at once. A reader holds no such byte of its own.
  return byte_held_by_another(handle_of(fd), kSessionByteHigh);
}

std::optional<long> WindowsFileSystem::holding_process(const std::string&) { return std::nullopt; }

bool WindowsFileSystem::close(int fd) {
  held_.erase(fd);
  // The change's mark goes after the file's handle, so that nobody meets the sharing mode
  // without it.
  auto marked = marks_.extract(fd);
  const bool closed = _close(fd) == 0 || fail(windows_reason(GetLastError()));
  if (marked) {
    marked.mapped().close();
  }
  return closed;
}

}  // namespace vozodor::io
