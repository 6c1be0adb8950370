// The standard handles: opened on NUL when missing, read and written whole, in binary mode.
#include "io/streams_windows.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "io/console_modes_windows.hpp"
#include "io/handles_windows.hpp"
#include "io/reasons_windows.hpp"
#include "io/wide_windows.hpp"

namespace vozodor::io {

namespace {

// The most of a console line one read takes, in UTF-16 units; a longer line comes in pieces.
constexpr std::size_t kConsoleUnits = 1024;

// Tells whether the standard handle is missing: none was given, or it is closed.
bool is_missing(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return true;
  }
  SetLastError(ERROR_SUCCESS);
  return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Gives the C runtime's descriptor `fd` a working handle, a copy of the standard one, where it
// has none.
bool give_descriptor(int fd, HANDLE standard) {
  const intptr_t current = _get_osfhandle(fd);
  if (current != -1 && current != -2) {
    return true;
  }
  HANDLE duplicate = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (DuplicateHandle(process, standard, process, &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS) ==
      0) {
    return false;
  }
  Handle copy(duplicate);
  const int opened =
      _open_osfhandle(reinterpret_cast<intptr_t>(copy.get()), fd == 0 ? _O_RDONLY : _O_WRONLY);
  if (opened < 0) {
    return false;
  }
  copy.release();  // the C runtime's now
  if (opened == fd) {
    return true;
  }
  const bool moved = _dup2(opened, fd) == 0;
  _close(opened);
  return moved;
}

}  // namespace

std::optional<ClosedStreams> open_missing_standard_streams() {
  const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  ClosedStreams closed;
  bool* const kClosed[] = {&closed.input, &closed.output, &closed.errors};
  for (int fd = 0; fd <= 2; ++fd) {
    const DWORD which = kStandard[fd];
    if (is_missing(GetStdHandle(which))) {
      *kClosed[fd] = true;
      // Inheritable, as a standard handle given at start is.
      SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      Handle null(CreateFileA("NUL", fd == 0 ? GENERIC_READ : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!null || SetStdHandle(which, null.get()) == 0) {
        return std::nullopt;
      }
      null.release();  // the process's standard handle now
    }
    // The C runtime's streams too: working, and in binary mode, so that no carriage return is
    // added before a line feed and no byte 26 is taken as the end.
    if (!give_descriptor(fd, GetStdHandle(which)) || _setmode(fd, _O_BINARY) == -1) {
      return std::nullopt;
    }
  }
  return closed;
}

WindowsStreams::WindowsStreams(ClosedStreams closed) : closed_(closed) {
  const bool output = take_escape_mode(ModeSlot::kOutput, GetStdHandle(STD_OUTPUT_HANDLE));
  const bool errors = take_escape_mode(ModeSlot::kErrors, GetStdHandle(STD_ERROR_HANDLE));
  if (output || errors) {
    // Ctrl-C, Ctrl-Break or the console closed end the process without running destructors.
    end_on_console_events();
  }
}

WindowsStreams::~WindowsStreams() {
  give_mode_back(ModeSlot::kErrors);
  give_mode_back(ModeSlot::kOutput);
}

std::optional<std::size_t> WindowsStreams::read_input(std::span<std::uint8_t> bytes) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(input)) {
    return read_console(input, bytes);
  }
  unsigned long code = 0;
  const std::optional<std::size_t> done = read_until_full(input, bytes, code);
  if (!done) {
    fail(windows_reason(code));
  }
  return done;
}

std::optional<std::size_t> WindowsStreams::read_console(void* input,
                                                        std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (typed_.empty()) {
      SetLastError(ERROR_SUCCESS);
      const bool read = read_console_utf8(input, kConsoleUnits, typed_);
      // Ctrl-C and Ctrl-Break cut a read short with nothing read: that is no end of the input,
      // and the read waits again while the handler ends the program.
      if (typed_.empty() && GetLastError() == ERROR_OPERATION_ABORTED) {
        continue;
      }
      if (!read) {
        fail(windows_reason(GetLastError()));
        return std::nullopt;
      }
      // Ctrl-Z at the start of a line, then Enter, ends the input, as on DOS; the rest of that
      // line goes with it. A later read reads on.
      if (typed_.empty() || (at_line_start_ && typed_.front() == '\x1a')) {
        typed_.clear();
        break;
      }
      at_line_start_ = typed_.back() == '\n';
    }
    const std::size_t taken = std::min(typed_.size(), bytes.size() - done);
    std::copy_n(typed_.begin(), taken, bytes.begin() + static_cast<std::ptrdiff_t>(done));
    typed_.erase(0, taken);
    done += taken;
  }
  return done;
}

bool WindowsStreams::write_output(std::string_view bytes) {
  // Output meant for a stream that was missing never arrives, though NUL took it.
  if (closed_.output && !bytes.empty()) {
    return fail(EBADF);
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return (is_console(output) ? write_console(output, bytes) : write_whole(output, bytes)) ||
         fail(windows_reason(GetLastError()));
}

void WindowsStreams::write_errors(std::string_view bytes) {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  if (is_console(errors)) {
    write_console(errors, bytes);
  } else {
    write_whole(errors, bytes);
  }
}

bool WindowsStreams::output_is_terminal() { return is_console(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool WindowsStreams::errors_are_terminal() { return is_console(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace vozodor::io
