// The owner of a Windows handle, and the whole reads and writes through one.
#include "io/handles_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace vozodor::io {

namespace {

// The console writes no more than this at once on older systems.
constexpr std::size_t kLargestConsoleWrite = 32 * 1024;

// Closes the handle, if any, with GetLastError as it was before.
void close_keeping_reason(void* handle) {
  if (handle != nullptr) {
    const DWORD saved = GetLastError();
    CloseHandle(handle);
    SetLastError(saved);
  }
}

}  // namespace

Handle::Handle(void* handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

Handle::~Handle() { close_keeping_reason(handle_); }

Handle::Handle(Handle&& other) noexcept : handle_(other.release()) {}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    close_keeping_reason(handle_);
    handle_ = other.release();
  }
  return *this;
}

void* Handle::release() { return std::exchange(handle_, nullptr); }

bool Handle::close() {
  void* const handle = release();
  return handle == nullptr || CloseHandle(handle) != 0;
}

std::optional<std::size_t> read_until_full(void* handle, std::span<std::uint8_t> bytes,
                                           unsigned long& code) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (ReadFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                 nullptr) == 0) {
      if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) {
        break;  // the writer of a pipe has gone: its end
      }
      code = GetLastError();
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

bool write_whole(void* handle, std::string_view bytes, bool console) {
  const std::size_t largest = console ? kLargestConsoleWrite : std::size_t{MAXDWORD};
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min(bytes.size(), largest));
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), size, &written, nullptr) == 0) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace vozodor::io
