// A program that is not ours holding a file, for the Windows tests: `file_holder unshared PATH`
// opens it for reading and writing shared with nobody, as a DOS tool opens a file with share
// mode 0; `file_holder locked PATH` opens it for reading, shared with everybody, and locks the
// record's bytes for itself. It says "holding" on its output once it holds the file, and lets it go
// when its standard input ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: file_holder unshared|locked PATH\n");
    return 2;
  }
  const bool unshared = std::strcmp(argv[1], "unshared") == 0;
  // Locked, it is opened for reading only, so that its sharing keeps nobody out: the lock does.
  const HANDLE file =
      CreateFileA(argv[2], unshared ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                  unshared ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file_holder: cannot open %s: error %lu\n", argv[2], GetLastError());
    return 1;
  }
  OVERLAPPED at{};
  if (!unshared &&
      LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1206, 0, &at) == 0) {
    std::fprintf(stderr, "file_holder: cannot lock %s: error %lu\n", argv[2], GetLastError());
    return 1;
  }
  // Its bytes as they are: the C runtime's stdout would add a carriage return.
  DWORD said = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "holding\n", 8, &said, nullptr);
  char rest[256];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), rest, sizeof rest, &got, nullptr) != 0 &&
         got > 0) {
  }
  CloseHandle(file);
  return 0;
}
