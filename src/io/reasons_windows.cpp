// Windows error codes turned into the platform layer's reasons, and their messages.
#include "io/reasons_windows.hpp"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace vozodor::io {

namespace {

// Kept Windows codes are given below this, apart from the error numbers and the layer's own.
constexpr int kKeptCodes = -0x10000;

struct Mapped {
  DWORD code;
  int reason;
};

constexpr Mapped kMapped[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_SHARING_VIOLATION, EWOULDBLOCK},
    {ERROR_LOCK_VIOLATION, EWOULDBLOCK},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_WRITE_FAULT, EIO},
};

}  // namespace

int windows_reason(unsigned long code) {
  for (const Mapped& m : kMapped) {
    if (m.code == code) {
      return m.reason;
    }
  }
  return kKeptCodes - static_cast<int>(code & 0xFFFF);
}

std::string describe_windows_reason(int reason) {
  // The numbers beyond the C runtime's own table.
  if (reason == EWOULDBLOCK) {
    return "The file is in use by another program";
  }
  if (reason == ESTALE) {
    return "The path names another file now";
  }
  if (reason > kKeptCodes) {
    return std::strerror(reason);
  }
  char text[512];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(kKeptCodes - reason), 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // The system's messages end in a full stop and a line end; ours end bare.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "Windows error " + std::to_string(kKeptCodes - reason) : message;
}

}  // namespace vozodor::io
