// The console modes taken, and the one control handler that gives them back.
#include "io/console_modes_windows.hpp"

#include <windows.h>

#include <atomic>
#include <cstddef>

namespace vozodor::io {
namespace {

// The handler runs on a thread of its own: every change of a mode is made under the lock, and
// once the handler has taken it no mode changes again.
struct Taken {
  HANDLE handle = nullptr;
  DWORD saved = 0;
  bool taken = false;
};
Taken g_taken[static_cast<std::size_t>(ModeSlot::kCount)];
SRWLOCK g_lock = SRWLOCK_INIT;
std::atomic<HANDLE> g_reset_to{nullptr};
std::atomic<bool> g_installed{false};

Taken& slot_of(ModeSlot slot) { return g_taken[static_cast<std::size_t>(slot)]; }

void give_back_locked(Taken& t) {
  if (t.taken) {
    SetConsoleMode(t.handle, t.saved);
    t.taken = false;
  }
}

BOOL WINAPI on_console_event(DWORD) {
  AcquireSRWLockExclusive(&g_lock);
  if (const HANDLE reset = g_reset_to.load(); reset != nullptr) {
    static const char kNormal[] = "\x1b[0m";
    DWORD written = 0;
    WriteFile(reset, kNormal, sizeof kNormal - 1, &written, nullptr);
  }
  for (Taken& t : g_taken) {
    give_back_locked(t);
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

bool take_mode(ModeSlot slot, void* handle, unsigned long mode, unsigned long saved) {
  AcquireSRWLockExclusive(&g_lock);
  const bool set = SetConsoleMode(handle, mode) != 0;
  if (set) {
    slot_of(slot) = {handle, saved, true};
  }
  ReleaseSRWLockExclusive(&g_lock);
  return set;
}

bool take_escape_mode(ModeSlot slot, void* handle) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) {
    return false;
  }
  const DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  return wanted != mode && take_mode(slot, handle, wanted, mode);
}

void give_mode_back(ModeSlot slot) {
  AcquireSRWLockExclusive(&g_lock);
  give_back_locked(slot_of(slot));
  ReleaseSRWLockExclusive(&g_lock);
}

void end_on_console_events(void* reset_to) {
  if (reset_to != nullptr) {
    g_reset_to = reset_to;
  }
  if (!g_installed.exchange(true)) {
    SetConsoleCtrlHandler(on_console_event, TRUE);
  }
}

}  // namespace vozodor::io
