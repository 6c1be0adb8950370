// Console modes, reads and writes on the standard handles. The modes are taken where the one
// control handler of the console gives them back before the program ends.
#include "console/terminal_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "io/console_modes_windows.hpp"
#include "io/handles_windows.hpp"
#include "io/wide_windows.hpp"

namespace vozodor::console {

namespace {

// The standard handles and the input mode as found; written before the handler is installed.
HANDLE g_input = INVALID_HANDLE_VALUE;
HANDLE g_output = INVALID_HANDLE_VALUE;
DWORD g_saved_input_mode = 0;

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
  // A console without escape sequences for keys still gives the keys that have a character.
  if (!io::take_mode(io::ModeSlot::kTerminalInput, g_input, key_mode(), g_saved_input_mode)) {
    io::take_mode(io::ModeSlot::kTerminalInput, g_input,
                  key_mode() & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT),
                  g_saved_input_mode);
  }
}

// Key mode for exactly one read; the saved mode comes back when the guard ends.
class KeyModeGuard {
 public:
  // The mode changes without flushing the input, so keys typed ahead are kept.
  KeyModeGuard() { take_key_mode(); }
  ~KeyModeGuard() { io::give_mode_back(io::ModeSlot::kTerminalInput); }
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
  input_is_console_ = GetConsoleMode(g_input, &g_saved_input_mode) != 0;
  DWORD output_mode = 0;
  output_is_terminal_ = GetConsoleMode(g_output, &output_mode) != 0;
  // Escape sequences are obeyed as by the terminals here; processed output stays on, so a line
  // feed also goes back to column 1.
  io::take_escape_mode(io::ModeSlot::kTerminalOutput, g_output);
  // Ctrl-C, Ctrl-Break, the console closed, the session ending: the attributes made normal and
  // the console given back, then the end.
  io::end_on_console_events(output_is_terminal_ ? g_output : nullptr);
}

WindowsTerminal::~WindowsTerminal() {
  io::give_mode_back(io::ModeSlot::kTerminalInput);
  io::give_mode_back(io::ModeSlot::kTerminalOutput);
}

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
