// The configuration file's calls on Windows: open, share, read, lock, write, flush, close, delete.
#include "app/file_system_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vozodor::app {

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Opens with the access the editor needs, DELETE for the recovery delete through the handle, and
// a sharing mode that lets readers in and keeps writers and deleters out. Keeps the handle when
// it is a regular file on a disk (and, when `must_be_empty`, holds no byte yet), as a descriptor.
std::optional<int> open_held(const std::string& path, DWORD disposition, bool must_be_empty) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                               nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  // Devices such as NUL and CON, pipes and folders are never configuration files.
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  const bool regular = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                       GetFileSizeEx(h, &size) && (!must_be_empty || size.QuadPart == 0);
  if (!regular) {
    CloseHandle(h);
    return std::nullopt;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return std::nullopt;
  }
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

}  // namespace

std::optional<int> WindowsFileSystem::open_for_update(const std::string& path) {
  const std::optional<int> fd = open_held(path, OPEN_EXISTING, false);
  if (fd) {
    held_[*fd] = path;
  }
  return fd;
}

std::optional<int> WindowsFileSystem::create(const std::string& path) {
  // CREATE_NEW: a file that exists, whatever kept it from being opened for update, is never
  // emptied.
  const std::optional<int> fd = open_held(path, CREATE_NEW, true);
  if (fd) {
    held_[*fd] = path;
  }
  return fd;
}

bool WindowsFileSystem::read_from_start(int fd, std::span<std::uint8_t> bytes) {
  const HANDLE h = handle_of(fd);
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    DWORD got = 0;
    if (ReadFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, &at) == 0 ||
        got == 0) {
      return false;
    }
    done += got;
  }
  return true;
}

bool WindowsFileSystem::seek_to_start(int fd) {
  return SetFilePointerEx(handle_of(fd), LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0;
}

bool WindowsFileSystem::write_all(int fd, std::span<const std::uint8_t> bytes) {
  const HANDLE h = handle_of(fd);
  // Readers wait for the lock, so none of them sees the record half written.
  OVERLAPPED range{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, kRecordLockLength, 0, &range) == 0) {
    return false;
  }
  std::size_t done = 0;
  bool written = true;
  while (written && done < bytes.size()) {
    DWORD put = 0;
    written = WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                        nullptr) != 0 &&
              put > 0;
    done += put;
  }
  OVERLAPPED unlock{};
  return UnlockFileEx(h, 0, kRecordLockLength, 0, &unlock) != 0 && written;
}

bool WindowsFileSystem::sync(int fd) { return FlushFileBuffers(handle_of(fd)) != 0; }

bool WindowsFileSystem::still_names(int fd, const std::string& path) {
  // Opened for no access at all, which no sharing mode refuses; a folder opens too, and differs.
  const HANDLE named =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    return false;
  }
  const std::optional<FileId> held = id_of(handle_of(fd));
  const std::optional<FileId> found = id_of(named);
  CloseHandle(named);
  return held && found && held->volume == found->volume && held->high == found->high &&
         held->low == found->low;
}

bool WindowsFileSystem::close(int fd) {
  held_.erase(fd);
  return _close(fd) == 0;
}

bool WindowsFileSystem::remove(const std::string& path) {
  for (const auto& [fd, held_path] : held_) {
    if (held_path == path) {
      FILE_DISPOSITION_INFO disposition{};
      disposition.DeleteFile = TRUE;
      return SetFileInformationByHandle(handle_of(fd), FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
    }
  }
  return DeleteFileA(path.c_str()) != 0;
}

}  // namespace vozodor::app
