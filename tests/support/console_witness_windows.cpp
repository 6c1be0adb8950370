// A witness for the Windows console tests: runs the program its command line names in its own
// console, then tells the console's modes before and after and how the program ended, so that a
// test can see that every way out gives the console back. It outlives Ctrl-C and Ctrl-Break.
// It can also type keys into the console for the program, as the console's own key events.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

BOOL WINAPI outlive(DWORD) { return TRUE; }

// The command line after the witness's own name.
wchar_t* rest_of_command_line() {
  wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    line = std::wcschr(line + 1, L'"');
    line = line == nullptr ? GetCommandLineW() + std::wcslen(GetCommandLineW()) : line + 1;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') {
      ++line;
    }
  }
  while (*line == L' ' || *line == L'\t') {
    ++line;
  }
  return line;
}

// Types the keys that VOZODOR_WITNESS_KEYS holds into the console's input, one key event each,
// before the program starts reading. wine's console host, reading a terminal, takes Ctrl-Z for
// none of a line's characters, where Windows's console takes it as character 26; as a key event
// of that character it is one under wine too.
void type_keys(HANDLE input) {
  wchar_t keys[1024];
  const DWORD count = GetEnvironmentVariableW(L"VOZODOR_WITNESS_KEYS", keys, 1024);
  for (DWORD i = 0; i < count && count < 1024; ++i) {
    INPUT_RECORD key[2] = {};
    for (int up = 0; up < 2; ++up) {
      key[up].EventType = KEY_EVENT;
      key[up].Event.KeyEvent.bKeyDown = up == 0 ? TRUE : FALSE;
      key[up].Event.KeyEvent.wRepeatCount = 1;
      key[up].Event.KeyEvent.wVirtualKeyCode = keys[i] == L'\r' ? VK_RETURN : 0;
      key[up].Event.KeyEvent.uChar.UnicodeChar = keys[i];
    }
    DWORD written = 0;
    WriteConsoleInputW(input, key, 2, &written);
  }
}

void say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

}  // namespace

int main() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD input_before = 0;
  DWORD output_before = 0;
  if (GetConsoleMode(input, &input_before) == 0 || GetConsoleMode(output, &output_before) == 0) {
    say("witness: not on a console\n");
    return 2;
  }
  SetConsoleCtrlHandler(outlive, TRUE);
  type_keys(input);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, rest_of_command_line(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    say("witness: the program cannot be started\n");
    return 2;
  }
  WaitForSingleObject(process.hThread, INFINITE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  DWORD input_after = 0;
  DWORD output_after = 0;
  GetConsoleMode(input, &input_after);
  GetConsoleMode(output, &output_after);
  char report[200];
  std::snprintf(
      report, sizeof report,
      "\r\nwitness: input %lx output %lx before, input %lx output %lx after, ended %lx\r\n",
      input_before, output_before, input_after, output_after, status);
  say(report);
  return 0;
}
