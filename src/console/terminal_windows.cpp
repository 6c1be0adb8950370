// Console modes, reads and writes on the standard handles, and the console control handler that
// gives the console back before the program ends.
#include "console/terminal_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "io/errors_windows.hpp"
#include "io/wide_windows.hpp"

namespace vozodor::console {

namespace {

// State the control handler reads; written before the handler is installed. The handler runs on
// a thread of its own, so every change of a mode is made under the lock, and once the handler
// has taken it no mode is changed again.
HANDLE g_input = INVALID_HANDLE_VALUE;
HANDLE g_output = INVALID_HANDLE_VALUE;
DWORD g_saved_input_mode = 0;
DWORD g_saved_output_mode = 0;
bool g_have_input_mode = false;
bool g_have_output_mode = false;
bool g_key_mode_taken = false;     // key mode is in force: the saved input mode must come back
bool g_output_mode_taken = false;  // escape sequences are on: the saved output mode must come back
std::atomic<bool> g_output_is_terminal{false};
SRWLOCK g_mode_lock = SRWLOCK_INIT;

DWORD key_mode() {
  DWORD mode = g_saved_input_mode;
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT);  // a key arrives without Enter, Enter as 13
  mode &= ~static_cast<DWORD>(ENABLE_ECHO_INPUT);  // and is not shown
  // Keys that send escape sequences on a terminal (the arrows) send them here too.
  mode |= ENABLE_VIRTUAL_TERMINAL_INPUT;
  // Kept on purpose: ENABLE_PROCESSED_INPUT, so Ctrl-C and Ctrl-Break still reach the handler.
  return mode;
}

void take_key_mode() {
  AcquireSRWLockExclusive(&g_mode_lock);
  // A console without escape sequences for keys still gives the keys that have a character.
  if (SetConsoleMode(g_input, key_mode()) != 0 ||
      SetConsoleMode(g_input, key_mode() & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT)) !=
          0) {
    g_key_mode_taken = true;
  }
  ReleaseSRWLockExclusive(&g_mode_lock);
}

// Puts the saved modes back where they were changed; the caller holds the lock.
void restore_saved_modes_locked(bool output_too) {
  if (g_key_mode_taken) {
    SetConsoleMode(g_input, g_saved_input_mode);
    g_key_mode_taken = false;
  }
  if (output_too && g_output_mode_taken) {
    SetConsoleMode(g_output, g_saved_output_mode);
    g_output_mode_taken = false;
  }
}

void restore_saved_modes(bool output_too) {
  AcquireSRWLockExclusive(&g_mode_lock);
  restore_saved_modes_locked(output_too);
  ReleaseSRWLockExclusive(&g_mode_lock);
}

// Ctrl-C, Ctrl-Break, the console closed, the session ending: give the console back, then end
// as the system's own handler ends a program on these events, without running anything more of
// this one. The lock is kept, so that the reading thread changes no mode in between.
BOOL WINAPI on_console_event(DWORD) {
  AcquireSRWLockExclusive(&g_mode_lock);
  if (g_output_is_terminal) {
    static const char kNormal[] = "\x1b[0m";
    DWORD written = 0;
    WriteFile(g_output, kNormal, sizeof kNormal - 1, &written, nullptr);
  }
  restore_saved_modes_locked(true);
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

// Key mode for exactly one read; the saved mode comes back when the guard ends.
class KeyModeGuard {
 public:
  // The mode changes without flushing the input, so keys typed ahead are kept.
  KeyModeGuard() { take_key_mode(); }
  ~KeyModeGuard() { restore_saved_modes(false); }
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;
};

// One console read that waits as a blocking one would, of at most `units` UTF-16 units, given
// as UTF-8: the console is a UTF-8 terminal in every code page, so a key arrives as the bytes
// it has on a UTF-8 terminal, one a call, and "ö" is two keys on both systems. A read cut short
// by Ctrl-C or Ctrl-Break is read again, as an interrupted read resumes on a terminal; the
// handler ends the program meanwhile. Gives the bytes read, none at the end.
std::string read_console(std::size_t units) {
  for (;;) {
    std::string typed;
    SetLastError(ERROR_SUCCESS);
    const bool read = io::read_console_utf8(g_input, units, typed);
    if (read && !typed.empty()) {
      return typed;
    }
    if (GetLastError() != ERROR_OPERATION_ABORTED) {
      return typed;
    }
  }
}

// One read of a pipe or a file; a pipe whose writer has gone is the end of input.
DWORD read_other(unsigned char* buffer, DWORD size) {
  DWORD got = 0;
  if (ReadFile(g_input, buffer, size, &got, nullptr) == 0) {
    return 0;
  }
  return got;
}

}  // namespace

WindowsTerminal::WindowsTerminal() {
  g_input = GetStdHandle(STD_INPUT_HANDLE);
  g_output = GetStdHandle(STD_OUTPUT_HANDLE);
  g_have_input_mode = GetConsoleMode(g_input, &g_saved_input_mode) != 0;
  g_have_output_mode = GetConsoleMode(g_output, &g_saved_output_mode) != 0;
  input_is_console_ = g_have_input_mode;
  output_is_terminal_ = g_have_output_mode;
  g_output_is_terminal = output_is_terminal_;
  // Escape sequences are obeyed as by the terminals here; processed output stays on, so a line
  // feed also goes back to column 1.
  g_output_mode_taken = io::take_escape_mode(g_output, g_saved_output_mode);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

WindowsTerminal::~WindowsTerminal() { restore_saved_modes(true); }

void WindowsTerminal::write(std::string_view bytes) {
  // Where nobody is left to read the screen, it is dropped and the run goes on. A console
  // shows UTF-8 as its characters, as a UTF-8 terminal does, and other bytes in its code page.
  if (output_is_terminal_) {
    io::write_console(g_output, bytes);
  } else {
    io::write_whole(g_output, bytes);
  }
}

bool WindowsTerminal::fill(ReadMode mode, std::string_view output) {
  start_ = 0;
  end_ = 0;
  std::string typed;
  DWORD got = 0;
  if (mode == ReadMode::kKey && input_is_console_) {
    const KeyModeGuard guard;
    write(output);
    // One key a read: a key that sends several codes gives them one per call, from the buffer.
    typed = read_console(1);
  } else if (input_is_console_) {
    // The console's own line editing and echo, in the mode it was found in; a unit is at most
    // three bytes of UTF-8, so that the line fits the buffer.
    write(output);
    typed = read_console(buffer_.size() / 3);
  } else {
    write(output);
    got = read_other(buffer_.data(), static_cast<DWORD>(buffer_.size()));
  }
  if (!typed.empty()) {
    got = static_cast<DWORD>(typed.size());
    std::copy(typed.begin(), typed.end(), buffer_.begin());
  }
  if (got == 0) {
    return false;
  }
  end_ = got;
  return true;
}

std::optional<unsigned char> WindowsTerminal::read_byte(ReadMode mode, std::string_view output,
                                                        const ScreenRecord&) {
  if (start_ == end_) {
    if (!fill(mode, output)) {
      return std::nullopt;
    }
  } else {
    write(output);
  }
  return buffer_[start_++];
}

}  // namespace vozodor::console
