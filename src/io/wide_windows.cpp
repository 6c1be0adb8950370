// UTF-8 and UTF-16, and the paths the wide file calls take.
#include "io/wide_windows.hpp"

#include <windows.h>

#include <algorithm>

#include "io/handles_windows.hpp"
#include "text/charset.hpp"

namespace vozodor::io {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

std::wstring widened(UINT code_page, DWORD flags, std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (length <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length);
  return wide;
}

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The system's OEM code page, that of its DOS programs: asked of the system's locale, since the
// manifest makes the program's own code pages UTF-8.
UINT dos_code_page() {
  DWORD code_page = 0;
  const int got = GetLocaleInfoEx(
      LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_IDEFAULTCODEPAGE | LOCALE_RETURN_NUMBER,
      reinterpret_cast<LPWSTR>(&code_page), static_cast<int>(sizeof code_page / sizeof(wchar_t)));
  return got > 0 && code_page != 0 && code_page != CP_UTF8 ? code_page : 437;
}

// The length of the UTF-8 character at the start of `bytes`; 0 when no well-formed one is there.
std::size_t utf8_length(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC0 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                                           : 4;
  return length > 0 && length <= bytes.size() && text::is_utf8(bytes.substr(0, length)) ? length
                                                                                        : 0;
}

// The code page whose characters the console shows a byte in that is no part of a UTF-8
// character: its own, or where that is UTF-8, which has none for such a byte, the system's DOS
// code page, in which the records of DOS programs hold their names.
UINT console_bytes_code_page() {
  const UINT own = GetConsoleOutputCP();
  return own != 0 && own != CP_UTF8 ? own : dos_code_page();
}

// The bytes as the console is to show them, in UTF-8: UTF-8 as it is, and every other byte as
// the character of the console's code page; one that a code page gives as a control (U+0080 to
// U+009F in some) in caret notation, so that the console shows it rather than obeys it.
std::string console_characters(std::string_view bytes) {
  const UINT code_page = console_bytes_code_page();
  std::string shown;
  shown.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t length = utf8_length(bytes.substr(i)); length > 0) {
      shown.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    wchar_t c = L'?';
    MultiByteToWideChar(code_page, 0, bytes.data() + i, 1, &c, 1);
    if (c >= 0x80 && c < 0xA0) {
      shown += "M-";
      text::append_caret(shown, static_cast<unsigned char>(c - 0x80));
    } else if (c < 0x20 || c == 0x7F) {
      text::append_caret(shown, static_cast<unsigned char>(c));
    } else {
      text::append_utf8(shown, static_cast<char32_t>(c));
    }
    ++i;
  }
  return shown;
}

}  // namespace

std::wstring to_wide(std::string_view text) {
  std::wstring wide = widened(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (!wide.empty() || text.empty()) {
    return wide;
  }
  static const UINT dos = dos_code_page();
  return widened(dos, 0, text);
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    return {};
  }
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool read_console_utf8(void* console, std::size_t units, std::string& utf8) {
  std::wstring typed(units + 1, L'\0');  // room for the second half of a pair
  DWORD got = 0;
  if (ReadConsoleW(console, typed.data(), static_cast<DWORD>(units), &got, nullptr) == 0) {
    return false;
  }
  // A character beyond the first 65536 comes as a pair; its second half is read too.
  if (got > 0 && IS_HIGH_SURROGATE(typed[got - 1])) {
    DWORD second = 0;
    if (ReadConsoleW(console, typed.data() + got, 1, &second, nullptr) != 0) {
      got += second;
    }
  }
  utf8 = to_utf8(std::wstring_view(typed.data(), got));
  return true;
}

bool write_console(void* console, std::string_view bytes) {
  const bool plain = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (plain) {
    return write_whole(console, bytes, true);
  }
  // Characters, in pieces a console takes.
  std::wstring wide = widened(CP_UTF8, 0, console_characters(bytes));
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8 * 1024));
    DWORD written = 0;
    if (WriteConsoleW(console, rest.data(), size, &written, nullptr) == 0) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

std::wstring native_path(const std::string& path) { return native_path(to_wide(path)); }

std::wstring native_path(const std::wstring& wide) {
  if (wide.empty() || starts_with(wide, kLongPrefix)) {
    return wide;
  }
  // GetFullPathNameW itself takes and gives paths of any length.
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full;
  while (length > full.size()) {
    full.assign(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  }
  if (length == 0) {
    return wide;  // a name the system cannot make full: the call that takes it says why
  }
  full.resize(length);
  if (starts_with(full, kDevicePrefix)) {
    // A device stays as it is named; a file on a volume is reached as any other file.
    return names_device(full) ? full
                              : std::wstring(kLongPrefix) + full.substr(kDevicePrefix.size());
  }
  if (starts_with(full, L"\\\\")) {
    return std::wstring(kLongPrefix) + L"UNC\\" + full.substr(2);  // \\server\share\...
  }
  return std::wstring(kLongPrefix) + full;
}

bool names_device(const std::wstring& native) {
  if (!starts_with(native, kLongPrefix) && !starts_with(native, kDevicePrefix)) {
    return false;
  }
  const std::wstring_view name = std::wstring_view(native).substr(kLongPrefix.size());
  return !name.empty() && name.find(L'\\') == std::wstring_view::npos;
}

}  // namespace vozodor::io
